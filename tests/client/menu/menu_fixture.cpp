/*
 * Writes a user's menu straight into the server's tables, logs in through the login screen, and
 * reads back what the menu and the module log then show. A test calls grantMenu first and logIn
 * second, since the screens, and with them menu() and button(), are created by the login. Counters
 * kept between calls number the groups and modules, so further grants are added after the earlier
 * ones. Database errors and missing buttons are thrown, which fails the test at once.
 */
#include "menu_fixture.h"
#include "support/children.h"
#include "support/menu_grid.h"

#include "app/master.h"
#include "menu/main_menu.h"
#include "screens.h"

#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QWindow>

#include <stdexcept>

namespace {

// Values are bound to the question marks by position, so their order has to match the columns in
// the statement.
void exec(QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec()) throw std::runtime_error(query.lastError().text().toStdString());
}

}  // namespace

MenuTest::MenuTest() {
    exec(server->db(),
         QStringLiteral("INSERT INTO employee (employee, first_name, last_name, login_account) VALUES (?, 'Ruth', "
                        "'Hale', 'super')"),
         {kEmployee});
}

void MenuTest::grantMenu(const std::vector<MenuEntry>& entries) {
    QSqlDatabase& db = server->db();
    for (const MenuEntry& entry : entries) {
        // A group is compared only with the one directly before it: entries A, A, B, A make three
        // changes and so three groups, the last being a second A. The test for 1 lets the very
        // first entry open a group even if its name is empty, like the initial lastGroup_.
        if (nextGroup_ == 1 || entry.group != lastGroup_) {
            exec(db, QStringLiteral("INSERT INTO menu_group (mgroup, name, sort) VALUES (?, ?, ?)"),
                 {nextGroup_, entry.group, nextGroup_});
            ++nextGroup_;
            lastGroup_ = entry.group;
        }
        // The number serves as both key and sort value, which keeps the modules in the order they
        // were granted, across calls too.
        const int module = nextModule_++;
        exec(db, QStringLiteral("INSERT INTO module (module, name, client_module, sort) VALUES (?, ?, ?, ?)"),
             {module, entry.module, entry.clientModule, module});
        // nextGroup_ already points past the group in use, hence the minus one.
        exec(db, QStringLiteral("INSERT INTO module_group (module, mgroup) VALUES (?, ?)"), {module, nextGroup_ - 1});
        exec(db, QStringLiteral("INSERT INTO module_access (username, module) VALUES ('SUPER', ?)"), {module});
    }
}

void MenuTest::logIn(const QString& launchOptions, int port) {
    // Port 0 stands for the server's own port.
    login_settings::SettingsValues values = settingsFor(port ? port : server->port());
    values.parameters = launchOptions;
    startAndFill(values, QStringLiteral("super"), QStringLiteral("green-thumb"));
    ASSERT_TRUE(attemptLogin()) << qPrintable(dialogs.titles().join(QStringLiteral(", ")));
    // A login can succeed and still have shown a dialog; the tests count dialogs from zero, so
    // that fails here.
    ASSERT_TRUE(dialogs.shown().empty()) << qPrintable(dialogs.shown().front().text);
}

TfrmLogin* MenuTest::login() const { return screens->frmLogin(); }

TfrmMain* MenuTest::menu() const { return screens->frmMain(); }

QPushButton* MenuTest::button(const QString& name) const {
    auto* found = menu()->rootPanel()->findChild<QPushButton*>(name);
    if (!found) throw std::runtime_error("no button " + name.toStdString());
    return found;
}

// Describes the grid as text, so a test can compare it as a whole. A column without buttons keeps
// its heading and ends after the colon and blank, as in "7 About Ulmira: ".
QStringList MenuTest::visibleGrid() const {
    QStringList columns;
    for (int g = 0; g < TfrmMain::kColumns; ++g) {
        // isVisibleTo asks whether the column would show if the root panel did, so the result does
        // not depend on the menu being in front.
        if (!menuColumn(menu(), g)->isVisibleTo(menu()->rootPanel())) continue;
        QStringList buttons;
        for (QPushButton* module : menuButtons(menu(), g)) {
            if (module->isVisibleTo(menu()->rootPanel())) buttons << module->text();
        }
        const QPushButton* title = menuTitle(menu(), g);
        const QString heading = title->isVisibleTo(menu()->rootPanel()) ? title->text() : QStringLiteral("(no title)");
        // Heading and buttons go into one arg() call, so a percent sign in a heading is not taken
        // for the next place marker.
        columns << QStringLiteral("%1 %2: %3").arg(g + 1).arg(heading, buttons.join(QStringLiteral(", ")));
    }
    return columns;
}

std::vector<LoggedAccess> MenuTest::moduleOpenings() const {
    QSqlQuery query(server->db());
    if (!query.exec(QStringLiteral(
            "SELECT username, module, action, version FROM module_log WHERE module <> 2001 ORDER BY id")))
        throw std::runtime_error(query.lastError().text().toStdString());
    std::vector<LoggedAccess> rows;
    while (query.next()) {
        rows.push_back(
            {query.value(0).toString(), query.value(1).toInt(), query.value(2).toString(), query.value(3).toString()});
    }
    return rows;
}

// Sent to the window and not to a widget, so the key takes the usual way through the focus.
void MenuTest::pressEscape() { QTest::keyClick(master->windowHandle(), Qt::Key_Escape); }

void MenuTest::resizeMaster(QSize size) {
    master->resize(size);
    // The new size may arrive only with later events, so this keeps processing them for up to five
    // seconds. On a timeout the size actually reached is reported.
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu()->rootPanel()->size() == size; }, 5000))
        << "menu at " << menu()->rootPanel()->width() << "x" << menu()->rootPanel()->height();
}
