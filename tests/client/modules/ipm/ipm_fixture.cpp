/*
 * Fills the test server's database with a small plant and works the IPM screen by taps on its real
 * widgets. The constructor stores its rows before anyone logs in, so a test can add, change or
 * delete rows first and then call openIpm, which logs in and presses the menu button. Rows go in
 * through exec and come back through row, both on the server's own database. Helpers that return
 * something or tap a widget throw when they cannot go on, which ends the test with a message
 * instead of a null pointer.
 */
#include "ipm_fixture.h"

#include "modules/ipm/ipm_screen.h"

#include "app/master.h"
#include "menu/main_menu.h"

#include <QAbstractItemView>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QPushButton>
#include <QScatterSeries>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <stdexcept>

IpmTest::IpmTest() {
    // Gives the login account 'super' the number kUser, so that the punches stored under kUser
    // belong to the person who logs in.
    exec(QStringLiteral("UPDATE employee SET employee = ? WHERE login_account = 'super'"), {kUser});
    grantMenu({{"Production", "IPM", 217}});

    const int year = QDate::currentDate().year();
    const QDate today = QDate::currentDate();
    // Week 20 runs from two days ago to four days ahead, seven days with today inside on whatever
    // weekday the tests run. The path rows and punches below carry the same week number.
    exec(QStringLiteral("INSERT INTO period (category, start_date, end_date, fiscal_year, week_number) VALUES ('WKS', "
                        "?, ?, ?, 20)"),
         {today.addDays(-2), today.addDays(4), year});
    // The same house number under last year's fiscal year and another name: a list that forgets
    // the year would show "Old House 3". Annex 9 has no path of its own.
    for (const auto& [fiscalYear, house, name] :
         {std::tuple{year, 1, "House 1"}, std::tuple{year, kGreenhouse, "House 3"}, std::tuple{year, 9, "Annex 9"},
          std::tuple{year - 1, kGreenhouse, "Old House 3"}}) {
        exec(QStringLiteral(
                 "INSERT INTO greenhouse (fiscal_year, greenhouse, short_name, long_name) VALUES (?, ?, ?, ?)"),
             {fiscalYear, house, QStringLiteral("GH%1").arg(house), QString::fromLatin1(name)});
    }
    exec(QStringLiteral("INSERT INTO phase (phase, short_name, long_name) VALUES (1, 'Prop', 'Propagation'), (?, "
                        "'Grow', 'Growing')"),
         {kPhase});
    exec(QStringLiteral("INSERT INTO path (fiscal_year, week_number, path, name, greenhouse, phase) VALUES (?, 20, 5, "
                        "'Path 5', 1, 1), "
                        "(?, 20, ?, 'Path 7', ?, ?)"),
         {year, year, kPath, kGreenhouse, kPhase});
    exec(
        QStringLiteral("INSERT INTO variety (variety, short_name, long_name) VALUES (4, 'TOV', 'Tomato on the vine')"));
    exec(QStringLiteral("INSERT INTO bay (bay, long_name) VALUES (2, 'Bay 2')"));
    exec(QStringLiteral("INSERT INTO supervisor (supervisor, long_name) VALUES (6, 'Ruth Hale')"));
    exec(QStringLiteral("INSERT INTO section (section, long_name) VALUES (8, 'North')"));
    exec(QStringLiteral("INSERT INTO activity (activity, name) VALUES (10, 'Scouting')"));

    // Group, lookup and text of each pick-list row. The rows with lookup -1, and 17 in group 197,
    // are there for the special cases in the tests. Setting 210 of group 207, "1,2,12", names the
    // pests the sticky-card boxes are expected to offer: Aphids, Whitefly and Spider mites, but
    // not Thrips (5).
    const std::tuple<int, int, const char*> lookups[] = {
        {182, 1, "Aphids"},      {182, 2, "Whitefly"}, {182, 5, "Thrips"},  {182, 12, "Spider mites"},
        {182, -1, "Other pest"}, {183, 1, "Low"},      {183, 2, "High"},    {192, 1, "Pest"},
        {192, 2, "Disease"},     {193, 1, "Few"},      {194, -1, "(all)"},  {194, 1, "Zone A"},
        {194, 2, "Zone B"},      {195, 1, "Open"},     {196, 1, "Plant"},   {197, 1, "Leaves"},
        {197, 5, "Height cm"},   {197, 17, "Beyond"},  {197, -1, "Before"}, {198, -1, "(all)"},
        {198, 1, "Post 1"},      {201, -1, "(none)"},  {201, 1, "count"},   {201, 2, "cm"},
        {207, 201, "2"},         {207, 203, "1"},      {207, 204, "1"},     {207, 205, "1"},
        {207, 206, "1"},         {207, 210, "1,2,12"}, {207, 211, "100"},   {207, 212, "1"},
        {207, 213, "500"},
    };
    for (const auto& [group, lookup, response] : lookups) addLookup(group, lookup, QString::fromLatin1(response));
    // The default punch: today at 07:00 in house 3, phase 2, path 7. Tests that need another one
    // delete work_data first.
    addPunch(QDateTime(today, QTime(7, 0)));
}

void IpmTest::exec(const QString& sql, const QVariantList& values) { server_test::exec(server->db(), sql, values); }

QVariantList IpmTest::row(const QString& sql, const QVariantList& values) {
    return server_test::firstRow(server->db(), sql, values);
}

// An empty list reads as 0, since value(0) then gives an invalid QVariant.
int IpmTest::count(const QString& sql, const QVariantList& values) { return row(sql, values).value(0).toInt(); }

void IpmTest::addLookup(int group, int lookup, const QString& response, int sortOrder) {
    exec(QStringLiteral("INSERT INTO shared_lookup (group_type, lookup, sort_order, response) VALUES (?, ?, ?, ?)"),
         {group, lookup, sortOrder, response});
}

void IpmTest::setSetting(int lookup, const QString& response) {
    // Deleting first leaves exactly one row for the setting, whether or not the constructor stored
    // one.
    exec(QStringLiteral("DELETE FROM shared_lookup WHERE group_type = 207 AND lookup = ?"), {lookup});
    addLookup(207, lookup, response);
}

// The punch ends when it starts and lasts 0:00. Activity 10 and week 20 are fixed, also for a
// punch on another day.
void IpmTest::addPunch(const QDateTime& starting, int timetype, int greenhouse, int phase, int path) {
    exec(QStringLiteral(
             "INSERT INTO work_data (employee, starting, start_date, ending, end_date, fiscal_year, week_number, "
             "duration, activity, greenhouse, phase, path, timetype, modifier, modified) "
             "VALUES (?, ?, ?, ?, ?, ?, 20, ?, 10, ?, ?, ?, ?, 'CLOCK', ?)"),
         {kUser, starting, starting.date(), starting, starting.date(), starting.date().year(), QTime(0, 0), greenhouse,
          phase, path, timetype, starting});
}

void IpmTest::openIpm(int port) {
    logIn({}, port);
    // A fatal failure inside logIn returns only from logIn, so it has to be asked for here before
    // the menu is touched.
    if (HasFatalFailure()) return;
    button(QStringLiteral("btn11"))->click();
    ASSERT_NE(menu()->moduleScreen(217), nullptr);
    ASSERT_TRUE(master->host(QStringLiteral("Master217"))->isVisible());
}

// A failed opening (a login that timed out) fails the test instead of crashing it.
Tfrm217* IpmTest::ipm() const {
    auto* screen = dynamic_cast<Tfrm217*>(menu()->moduleScreen(217));
    if (!screen) throw std::runtime_error("the IPM screen is not open");
    return screen;
}

std::array<QComboBox*, 3> IpmTest::stickyBoxes() const {
    // The first name begins with a small c and the others with a capital. Object names are
    // case-sensitive, so keep them as they are.
    return {control<QComboBox>(QStringLiteral("comboT2Sticky1")), control<QComboBox>(QStringLiteral("ComboT2Sticky2")),
            control<QComboBox>(QStringLiteral("ComboT2Sticky3"))};
}

QPushButton* IpmTest::addButton() const { return control<QPushButton>(QStringLiteral("btnAddIPMRecord")); }

QPushButton* IpmTest::resetButton() const { return control<QPushButton>(QStringLiteral("btnResetIPMRecord")); }

void tapWhenEnabled(QPushButton* button) {
    // The wait keeps the event loop running, which lets the screen enable the button again. A
    // click on a disabled button would do nothing, and the test would fail later for no visible
    // reason.
    if (!QTest::qWaitFor([button] { return button->isEnabled(); }, 3000))
        throw std::runtime_error(button->objectName().toStdString() + " stays disabled");
    QTest::mouseClick(button, Qt::LeftButton);
}

QScatterSeries* treatmentMarks(const QChartView* view) {
    for (QAbstractSeries* series : view->chart()->series())
        if (auto* scatter = qobject_cast<QScatterSeries*>(series);
            scatter && scatter->markerShape() == QScatterSeries::MarkerShapeTriangle)
            return scatter;
    return nullptr;
}

void tapPoint(QChartView* view, QAbstractSeries* series, const QPointF& point) {
    if (!QTest::qWaitForWindowExposed(view->window())) throw std::runtime_error("the chart is not on the screen");
    // From the series' values to a position in the chart, from there to the scene, and then to the
    // pixels of the viewport that gets the click. The window must be on the screen first, or the
    // positions may not be final.
    const QPointF inChart = view->chart()->mapToPosition(point, series);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(view->chart()->mapToScene(inChart)));
}

QTabWidget* IpmTest::templates() const { return control<QTabWidget>(QStringLiteral("TabControlTemplates")); }

void IpmTest::clickTab(QWidget* tab) {
    QTabBar* bar = templates()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(templates()->indexOf(tab)).center());
}

void IpmTest::clickTab(const QString& name) { clickTab(control<QWidget>(name)); }

// Text must match exactly, including case; of two equal items the first is taken.
void IpmTest::pick(QComboBox* box, const QString& text) {
    const int row = box->findText(text);
    if (row < 0) throw std::runtime_error(box->objectName().toStdString() + " lists no " + text.toStdString());
    box->showPopup();
    QAbstractItemView* list = box->view();
    if (!QTest::qWaitFor([list] { return list->isVisible(); }, 2000))
        throw std::runtime_error(box->objectName().toStdString() + " opens no list");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    // Makes sure the tap landed on the row. Choosing the item that is already current passes as
    // well, without a change.
    if (box->currentIndex() != row)
        throw std::runtime_error("the tap chose nothing in " + box->objectName().toStdString());
}

QStringList IpmTest::items(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
}

QString IpmTest::selected(const QComboBox* box) {
    // "(none)" means no current item at all; a chosen blank item gives an empty text instead.
    return box->currentIndex() < 0 ? QStringLiteral("(none)") : box->currentText();
}

QStringList IpmTest::loggedActions() const {
    QStringList actions;
    for (const LoggedAccess& access : moduleOpenings()) {
        // The log entries of this screen carry module number 2217, not the 217 of the menu.
        if (access.module == 2217 && access.action != QStringLiteral("Open")) actions << access.action;
    }
    return actions;
}
