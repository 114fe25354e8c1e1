/*
 * Runs the labour cases against a real server and database, driving the client by mouse.
 * SetUpTestSuite makes one plant file for the suite; the constructor copies it for each case,
 * starts a server on the copy and opens a second, direct connection to the same file, so scalar
 * and exec see and change what the server serves. openLabour then logs in and opens the module;
 * the helpers that click and read controls need it to have run. Cases share no data, since a
 * change stays in the copy.
 */
#include "labour_fixture.h"

#include "app/errors/error_info.h"
#include "app/errors/error_notification.h"
#include "app/master.h"
#include "app/tag.h"
#include "demo/demo_data.h"
#include "menu/main_menu.h"
#include "modules/labour/labour_screen.h"
#include "modules/one_tap.h"
#include "password.h"
#include "screens.h"
#include "support/children.h"
#include "support/menu_grid.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextStream>

#include <memory>

namespace {

// Exists only between SetUpTestSuite and TearDownTestSuite; demoFile dereferences it, so it has no
// path outside them.
std::unique_ptr<QTemporaryDir> demoDir;

}  // namespace

void LabourTest::SetUpTestSuite() {
    demoDir = std::make_unique<QTemporaryDir>();
    QString output, error;
    QTextStream out(&output);
    // ULMIRA_SITE_DB names a site-scale plant to look at the screens with (the suite's cases expect the demo).
    const QString site = qEnvironmentVariable("ULMIRA_SITE_DB");
    if (!site.isEmpty()) {
        if (!QFile::copy(site, demoFile())) throw std::runtime_error("cannot copy " + site.toStdString());
    } else if (!createDemoDatabase(demoFile(), 1, out, &error)) {
        throw std::runtime_error("demo plant: " + error.toStdString());
    }
    // The demo's password hash is made for people; a cheap one keeps logins quick on a loaded test machine.
    {
        // The block ends the life of db and query before removeDatabase below, which needs the
        // connection to be out of use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("labour-demo"));
        db.setDatabaseName(demoFile());
        QSqlQuery query(db);
        if (!db.open() ||
            !query.prepare(QStringLiteral("UPDATE app_user SET password_hash = ? WHERE username = 'SUPER'")))
            throw std::runtime_error("cannot open the demo plant");
        // The clear text has to stay the one openLabour types in.
        query.addBindValue(QString::fromStdString(server::hashPassword("super-demo", server::HashCost::Minimal)));
        if (!query.exec()) throw std::runtime_error(query.lastError().text().toStdString());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("labour-demo"));
}

void LabourTest::TearDownTestSuite() { demoDir.reset(); }

QString LabourTest::demoFile() { return demoDir->filePath(QStringLiteral("demo.sqlite")); }

// Failures throw here because the ASSERT macros return from the function, which a constructor does
// not allow.
LabourTest::LabourTest() {
    const QString copy = copyDir_.filePath(QStringLiteral("plant.sqlite"));
    if (!QFile::copy(demoFile(), copy)) throw std::runtime_error("cannot copy the demo plant");
    server = std::make_unique<server_test::RunningServer>(
        server::ProviderRegistry{}, [copy](server::Config& config) { config.databases.front().location = copy; });
    // Gives each case a connection name of its own, labour-test-0, labour-test-1 and so on; adding
    // a name in use would replace that connection.
    static int count = 0;
    connectionName_ = QStringLiteral("labour-test-%1").arg(count++);
    plant_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    plant_.setDatabaseName(copy);
    if (!plant_.open()) throw std::runtime_error("cannot open the demo plant copy");
}

LabourTest::~LabourTest() {
    screens.reset();
    // removeDatabase needs every handle to the connection gone, and this member would otherwise
    // outlive the destructor's body.
    plant_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

// Values bind to the question marks in order. No row gives an invalid QVariant, so toInt turns it
// into 0 and a caller cannot tell that from a stored 0.
QVariant LabourTest::scalar(const QString& sql, const QVariantList& values) {
    QSqlQuery query(plant_);
    query.prepare(sql);
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec()) throw std::runtime_error(query.lastError().text().toStdString());
    return query.next() ? query.value(0) : QVariant();
}

void LabourTest::exec(const QString& sql, const QVariantList& values) { scalar(sql, values); }

// Port 0 stands for the server's own. A failed assert returns from this method only; called from
// SetUp, it also keeps the case from running.
void LabourTest::openLabour(int port) {
    startAndFill(settingsFor(port != 0 ? port : server->port()), QStringLiteral("super"), QStringLiteral("super-demo"));
    ASSERT_TRUE(attemptLogin()) << qPrintable(dialogs.titles().join(QStringLiteral(", ")));
    QPushButton* labour = nullptr;
    for (QPushButton* button : menuButtons(screens->frmMain()))
        if (tagOf(button) == 190) labour = button;
    ASSERT_NE(labour, nullptr);
    QTest::mouseClick(labour, Qt::LeftButton);
    ASSERT_TRUE(master->host(QStringLiteral("Master190"))->isVisible());
    ASSERT_TRUE(dialogs.shown().empty()) << qPrintable(dialogs.shown().front().text);
}

// A screen not yet open and one of another type both end as a null pointer here, hence one check.
Tfrm190& LabourTest::screen() const {
    auto* labour = dynamic_cast<Tfrm190*>(screens->frmMain()->moduleScreen(190));
    if (!labour) throw std::runtime_error("the Labour Manager is not open");
    return *labour;
}

void LabourTest::asTheApplication(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        errors::notifyError(errors::errorInfoFor(error));
    }
}

void LabourTest::clickButton(const char* name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }

void LabourTest::waitPastSameTap() { QTest::qWait(static_cast<int>(OneTap::kSameTap.count()) + 100); }

void LabourTest::selectWorker(int employee) {
    auto* grid = control<QTableView>("stgWorkers");
    const int row = rowOf(grid, 0, QString::number(employee));
    ASSERT_GE(row, 0) << "worker " << employee << " is not listed";
    const QModelIndex index = grid->model()->index(row, 1);
    // A row out of view has its rectangle outside the viewport, and the click would miss it.
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    ASSERT_EQ(grid->selectionModel()->currentIndex().row(), row);
    QTest::qWait(1);  // the choice follows once the tap is handled
}

void LabourTest::clickTab(QWidget* tab) {
    auto* tabs = control<QTabWidget>("TabControl1");
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabs->indexOf(tab)).center());
}

void LabourTest::doubleClickTab(QWidget* tab) {
    auto* tabs = control<QTabWidget>("TabControl1");
    QTabBar* bar = tabs->tabBar();
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(tabs->indexOf(tab)).center());
}

void LabourTest::setDate(const QDate& day) { control<QCalendarWidget>("Calendar1")->setSelectedDate(day); }

QStringList LabourTest::columnTexts(const QTableView* grid, int column) {
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, column).data().toString();
    return texts;
}

QStringList LabourTest::itemTexts(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
}

// Whole text, first match, -1 when there is none: 101 does not find a row with 1010.
int LabourTest::rowOf(const QTableView* grid, int column, const QString& text) {
    return static_cast<int>(columnTexts(grid, column).indexOf(text));
}
