/*
 * Builds the login settings form and moves values between its fields, its database table and the
 * settings file. Loading goes through the shared settings object: its loaded signal runs
 * showSettings, which fills the widgets. Edits, deletions, swaps and an imported database list
 * change just the widgets until Apply writes them out and reads the file back; Cancel reads the
 * file again and so drops them. Code that writes to the table blocks its signals first, because
 * itemChanged is wired to the handler for user edits, and then updates column widths and the
 * delete button by hand.
 */
#include "login/login_settings_screen.h"

#include "app/controls.h"
#include "app/message_dialog.h"
#include "app/shell.h"
#include "app/style.h"
#include "app/ui_helpers.h"
#include "login/login_settings.h"
#include "login/login_timeouts.h"
#include "login/version/server_list.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

// Code, description, server one and server two, in that order; cell() and setCell() are called
// with these positions as plain numbers.
constexpr int kColumns = 4;

QLineEdit* makeEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// The label of a control, which also names the control for assistive technology.
QLabel* makeLabelFor(QWidget* parent, const char* name, const QString& text, QWidget* control) {
    QLabel* label = makeLabel(parent, name, text);
    label->setBuddy(control);
    control->setAccessibleName(text);
    return label;
}

QPushButton* makeSizedButton(QWidget* parent, const char* name, const QString& text, const char* styleName, int width) {
    QPushButton* button = makeButton(parent, QLatin1String(name), text, QLatin1String(styleName));
    // A fixed size keeps the layout from stretching the button.
    button->setFixedSize(width, 46);
    return button;
}

}  // namespace

// The three references are kept, so their objects must outlive the screen. Nothing is loaded here:
// the fields stay empty until the settings object next emits loaded.
TfrmLoginSettings::TfrmLoginSettings(Shell& shell, LoginSettings& settings, LoginTimeouts& timeouts)
    : shell_(shell), settings_(settings), timeouts_(timeouts) {
    setObjectName(QStringLiteral("frmLoginSettings"));
    setWindowTitle(QStringLiteral("Ulmira Login Settings"));
    resize(1024, 768);
    buildControls();
}

TfrmLoginSettings::~TfrmLoginSettings() = default;

QWidget* TfrmLoginSettings::rootPanel() const { return Panel_frmLoginSettings; }

void TfrmLoginSettings::buildControls() {
    Panel_frmLoginSettings =
        makePanel(this, QStringLiteral("Panel_frmLoginSettings"), QStringLiteral("pnlshadowstyle2"));
    // The panel's resize events are handled in eventFilter, which places pnlShadow.
    Panel_frmLoginSettings->installEventFilter(this);

    pnlShadow = makePanel(Panel_frmLoginSettings, QStringLiteral("pnlShadow"), QStringLiteral("pnlShadowStyle1"));
    auto* shadowLayout = new QVBoxLayout(pnlShadow);
    shadowLayout->setContentsMargins(0, 0, 0, 0);
    pnlLoginSettings = makePanel(pnlShadow, QStringLiteral("pnlLoginSettings"), QStringLiteral("Pnlshadowstyle1"));
    shadowLayout->addWidget(pnlLoginSettings);
    shadowLayout->setContentsMargins(10, 10, 10, 10);

    QWidget* p = pnlLoginSettings;
    auto* layout = new QVBoxLayout(p);
    layout->setContentsMargins(10, 10, 10, 10);
    // Labels sit in rows 0, 2 and 4 with their edits in the row below. Column 1 holds nothing but
    // the swap button, between the two server edits.
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(2);
    edtUsername = makeEdit(p, "edtUsername");
    edtDatabase = makeEdit(p, "edtDatabase");
    // The user can't type here: the text comes from the loaded settings or from a double click on
    // a table row.
    edtDatabase->setReadOnly(true);
    edtDatabase->setFocusPolicy(Qt::NoFocus);
    style::setStyleLookup(edtDatabase, QStringLiteral("edtDatabaseStyle1"));
    edtPassword = makeEdit(p, "edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    edtParameters = makeEdit(p, "edtParameters");
    edtRelvaneServerOne = makeEdit(p, "edtRelvaneServerOne");
    edtRelvaneServerTwo = makeEdit(p, "edtRelvaneServerTwo");
    Button1 = makeSizedButton(p, "Button1", QStringLiteral("<>"), "btnDarkGreyStyle1", 30);
    // Replaces the height of 46 that makeSizedButton has just set.
    Button1->setFixedSize(30, 34);
    Button1->setStyleSheet(QStringLiteral("padding: 0px; font-size: 13px;"));
    Button1->setToolTip(QStringLiteral("Swap the two servers"));
    Button1->setAccessibleName(Button1->toolTip());

    fields->addWidget(makeLabelFor(p, "lblUsername", QStringLiteral("Default Username"), edtUsername), 0, 0);
    fields->addWidget(makeLabelFor(p, "lblDefaultDatabase", QStringLiteral("Default Database"), edtDatabase), 0, 2);
    fields->addWidget(edtUsername, 1, 0);
    fields->addWidget(edtDatabase, 1, 2);
    fields->addWidget(makeLabelFor(p, "lblDefaultPassword", QStringLiteral("Default Password"), edtPassword), 2, 0);
    fields->addWidget(makeLabelFor(p, "lblLaunchParameters", QStringLiteral("Launch Parameters"), edtParameters), 2, 2);
    fields->addWidget(edtPassword, 3, 0);
    fields->addWidget(edtParameters, 3, 2);
    fields->addWidget(makeLabelFor(p, "lblRelvaneServerOne", QStringLiteral("Server One"), edtRelvaneServerOne), 4, 0);
    fields->addWidget(makeLabelFor(p, "lblRelvaneServerTwo", QStringLiteral("Server Two"), edtRelvaneServerTwo), 4, 2);
    fields->addWidget(edtRelvaneServerOne, 5, 0);
    fields->addWidget(Button1, 5, 1);
    fields->addWidget(edtRelvaneServerTwo, 5, 2);
    layout->addLayout(fields);

    lblNotice = new QLabel(p);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    lblNotice->setWordWrap(true);
    lblNotice->setStyleSheet(QStringLiteral("color: #ffcc33;"));
    // Stays hidden until showSettings finds a password notice in the loaded values.
    lblNotice->hide();
    layout->addWidget(lblNotice);

    layout->addSpacing(6);
    stgDatabases = new QTableWidget(0, kColumns, p);
    layout->addWidget(makeLabelFor(p, "lblAvailableDatabases", QStringLiteral("Available Databases"), stgDatabases));
    stgDatabases->setObjectName(QStringLiteral("stgDatabases"));
    style::setStyleLookup(stgDatabases, QStringLiteral("stgDatabasesStyle1"));
    stgDatabases->setHorizontalHeaderLabels({QStringLiteral("Database"), QStringLiteral("Descriptive Name"),
                                             QStringLiteral("Server One"), QStringLiteral("Server Two")});
    // The server columns are hidden but still hold data: a double click copies them into the
    // server edits, and Apply saves them with the row.
    stgDatabases->setColumnHidden(2, true);
    stgDatabases->setColumnHidden(3, true);
    stgDatabases->setSelectionBehavior(QAbstractItemView::SelectRows);
    stgDatabases->setSelectionMode(QAbstractItemView::SingleSelection);
    stgDatabases->setAlternatingRowColors(true);
    // Double click is left out of the edit triggers because it picks the row as the default
    // database. Editing starts with a click on a selected cell, the edit key or typing.
    stgDatabases->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    stgDatabases->verticalHeader()->hide();
    stgDatabases->verticalHeader()->setDefaultSectionSize(40);
    // Interactive mode lets the widths set in code stand; the stretch and fit-to-contents modes
    // would override them.
    stgDatabases->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    stgDatabases->setMinimumHeight(160);
    stgDatabases->installEventFilter(this);
    // The stretch factor gives the table the height the other rows leave over.
    layout->addWidget(stgDatabases, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    btnGridDel = makeSizedButton(p, "btnGridDel", QStringLiteral("\u2212"), "btnDarkGreyStyle1", 40);
    btnGridDel->setToolTip(QStringLiteral("Remove the selected database"));
    // The button's text is just a minus sign, so the tooltip's words serve as its accessible name.
    btnGridDel->setAccessibleName(btnGridDel->toolTip());
    btnKeyboard = makeSizedButton(p, "btnKeyboard", QStringLiteral("abc"), "btnDarkGreyStyle1", 44);
    btnKeyboard->setAccessibleDescription(QStringLiteral("Shows the on-screen keyboard"));
    BtnTestErrors = makeSizedButton(p, "BtnTestErrors", QStringLiteral("Error Test"), "btnDarkGreyStyle1", 80);
    btnUpdateDBList = makeSizedButton(p, "btnUpdateDBList", QStringLiteral("Update DBs"), "btnDarkGreyStyle1", 90);
    btnApply = makeSizedButton(p, "btnApply", QStringLiteral("Apply"), "btnDarkGreenStyle1", 60);
    btnCancel = makeSizedButton(p, "btnCancel", QStringLiteral("Cancel"), "btnRedstyle1", 62);
    // The fixed widths add up to 376, and five gaps of 6 make 406. The panel is 450 wide and two
    // layouts take 10 on each side, which leaves 410, so a wider or additional button needs a
    // wider panel.
    for (QPushButton* button : {btnGridDel, btnKeyboard, BtnTestErrors, btnUpdateDBList, btnApply, btnCancel}) {
        button->setStyleSheet(QStringLiteral("padding: 0px; font-size: 14px;"));
        bottom->addWidget(button);
    }
    layout->addLayout(bottom);

    // Also runs when btnGridDelClick moves the selection, not just on a user's click.
    connect(stgDatabases, &QTableWidget::itemSelectionChanged, this, [this] {
        restartLoginCountdown();
        stgDatabasesSelChanged();
    });
    connect(stgDatabases, &QTableWidget::cellDoubleClicked, this, [this] {
        restartLoginCountdown();
        stgDatabasesCellDblClick();
    });
    // itemChanged fires for writes from code as well as for user edits, which is why the methods
    // that fill the table block its signals.
    connect(stgDatabases, &QTableWidget::itemChanged, this, &TfrmLoginSettings::stgDatabasesEditingDone);
    connect(btnGridDel, &QPushButton::clicked, this, &TfrmLoginSettings::btnGridDelClick);
    connect(Button1, &QPushButton::clicked, this, &TfrmLoginSettings::Button1Click);
    connect(btnKeyboard, &QPushButton::clicked, this, &TfrmLoginSettings::btnKeyboardClick);
    connect(BtnTestErrors, &QPushButton::clicked, this, &TfrmLoginSettings::BtnTestErrorsClick);
    connect(btnUpdateDBList, &QPushButton::clicked, this, &TfrmLoginSettings::btnUpdateDBListClick);
    connect(btnApply, &QPushButton::clicked, this, &TfrmLoginSettings::btnApplyClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmLoginSettings::btnCancelClick);
    // Any load of the shared settings refreshes this form, whoever started it, and overwrites what
    // was typed but not applied.
    connect(&settings_, &LoginSettings::loaded, this, &TfrmLoginSettings::showSettings);
}

bool TfrmLoginSettings::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Panel_frmLoginSettings && event->type() == QEvent::Resize) Panel_frmLoginSettingsResize();
    // The description column takes the room the code column leaves, at any size.
    if (watched == stgDatabases && event->type() == QEvent::Resize) FitGridColumn(stgDatabases, 1);
    // The base class result is passed on, so the watched widgets still handle their own resize.
    return QWidget::eventFilter(watched, event);
}

QString TfrmLoginSettings::typedPassword() const { return edtPassword->text(); }

// A cell that was never set has no item and reads as empty text.
QString TfrmLoginSettings::cell(int row, int column) const {
    const QTableWidgetItem* item = stgDatabases->item(row, column);
    return item ? item->text() : QString();
}

// Reuses the cell's item or hands a new one to the table, which then owns it. The row must already
// exist, since the table ignores an item placed outside its rows. Both branches can emit
// itemChanged, so callers block the table's signals first.
void TfrmLoginSettings::setCell(int row, int column, const QString& text) {
    if (QTableWidgetItem* item = stgDatabases->item(row, column)) {
        item->setText(text);
    } else {
        stgDatabases->setItem(row, column, new QTableWidgetItem(text));
    }
}

void TfrmLoginSettings::restartLoginCountdown() { timeouts_.restartLoginCountdown(); }

void TfrmLoginSettings::Panel_frmLoginSettingsResize() {
    const QSize window = shell_.windowSize();
    // Centred across the shell's window with 30 free above and below: a 1024 by 768 window gives x
    // = (1024 - 450) / 2 = 287 and a height of 708.
    pnlShadow->setGeometry((window.width() - 450) / 2, 30, 450, window.height() - 60);
}

// Fills no fields itself: settings_.load() emits loaded, and showSettings has run by the time that
// call returns. The delete button is updated last, when the new row count is known.
void TfrmLoginSettings::LoadSettings() {
    {
        // The blocker's scope ends before the load; showSettings sets its own.
        const QSignalBlocker quiet(stgDatabases);
        stgDatabases->setRowCount(0);
        stgDatabases->setColumnWidth(0, 100);
        stgDatabases->setColumnWidth(1, stgDatabases->width() - 100 - 22);
    }
    settings_.load();
    restartLoginCountdown();
    stgDatabasesSelChanged();
}

void TfrmLoginSettings::showSettings() {
    // Without this, filling cells while a row is current would run stgDatabasesEditingDone in the
    // middle of the fill.
    const QSignalBlocker quiet(stgDatabases);
    const login_settings::LoadedSettings& loaded = settings_.values();
    edtUsername->setText(loaded.username);
    edtDatabase->setText(loaded.database);
    edtParameters->setText(loaded.parameters);
    edtRelvaneServerOne->setText(loaded.relvaneOne);
    edtRelvaneServerTwo->setText(loaded.relvaneTwo);
    edtPassword->setText(loaded.password);
    // An unreadable stored password is cleared rather than locking the user out.
    lblNotice->setText(loaded.passwordNotice);
    lblNotice->setVisible(!loaded.passwordNotice.isEmpty());
    // Visible while the password box is empty. Without a notice the placeholder is empty too,
    // which clears one left from an earlier load.
    edtPassword->setPlaceholderText(settings_.passwordPlaceholder());

    // Sizes the table before the loop, because setCell needs existing rows; surplus rows from an
    // earlier list are dropped here.
    stgDatabases->setRowCount(static_cast<int>(loaded.databases.size()));
    for (int row = 0; row < static_cast<int>(loaded.databases.size()); ++row) {
        const login_settings::DatabaseEntry& entry = loaded.databases[row];
        setCell(row, 0, entry.code);
        setCell(row, 1, entry.description);
        setCell(row, 2, entry.serverOne);
        setCell(row, 3, entry.serverTwo);
    }
    fitCodeColumn();
}

// Goes by the number of rows, not by the selection, so the button can be enabled with no current
// row; btnGridDelClick checks for that itself.
void TfrmLoginSettings::stgDatabasesSelChanged() { btnGridDel->setEnabled(stgDatabases->rowCount() > 0); }

// Makes the row the default database by copying its code and both servers, hidden columns
// included, into the edits. The description isn't copied, and nothing is saved until Apply.
void TfrmLoginSettings::stgDatabasesCellDblClick() {
    const int row = stgDatabases->currentRow();
    if (row < 0) return;
    edtDatabase->setText(cell(row, 0));
    edtRelvaneServerOne->setText(cell(row, 2));
    edtRelvaneServerTwo->setText(cell(row, 3));
}

void TfrmLoginSettings::stgDatabasesEditingDone() {
    const int row = stgDatabases->currentRow();
    if (row < 0) return;
    // Writing the upper-case code would otherwise emit itemChanged and enter this handler again.
    const QSignalBlocker quiet(stgDatabases);
    // Runs after an edit in either visible column and follows the default locale's case rules:
    // "abc1" becomes "ABC1".
    setCell(row, 0, QLocale().toUpper(cell(row, 0)));
    fitCodeColumn();
}

// At least 100 wide, and wider where a code needs it (a long code would be cut);
// the description takes the rest.
void TfrmLoginSettings::fitCodeColumn() {
    stgDatabases->resizeColumnToContents(0);
    // Content that needs 70 gets 100, and content that needs 140 keeps 140. The description column
    // is fitted afterwards because its room depends on this width.
    stgDatabases->setColumnWidth(0, std::max(100, stgDatabases->columnWidth(0)));
    FitGridColumn(stgDatabases, 1);
}

void TfrmLoginSettings::btnGridDelClick() {
    restartLoginCountdown();
    const int row = stgDatabases->currentRow();
    if (row < 0) return;
    {
        // Holds back selection signals while the row goes; the selection is set explicitly below,
        // with signals on again.
        const QSignalBlocker quiet(stgDatabases);
        stgDatabases->removeRow(row);
    }
    const int rows = stgDatabases->rowCount();
    if (rows > 0) {
        // Selects the row that moved up into the gap, or the new last row if the last one was
        // removed. Of three rows, removing row 0 selects row 0 again, while removing row 2 leaves
        // two rows and selects row 1.
        stgDatabases->setCurrentCell(row < rows ? row : rows - 1, 0);
    } else {
        stgDatabases->setCurrentCell(-1, -1);
    }
    // Called directly because the selection signal may not fire; it disables the button once the
    // table is empty.
    stgDatabasesSelChanged();
}

void TfrmLoginSettings::Button1Click() {
    // The first server's text is copied before its edit is overwritten; without the copy both
    // edits would end up with the second server.
    const QString one = edtRelvaneServerOne->text();
    edtRelvaneServerOne->setText(edtRelvaneServerTwo->text());
    edtRelvaneServerTwo->setText(one);
}

void TfrmLoginSettings::btnKeyboardClick() { ShowOnScreenKeyboard(); }

// The exception isn't caught here, so it leaves the slot and reaches whatever handles errors
// around event delivery.
void TfrmLoginSettings::BtnTestErrorsClick() { throw std::runtime_error("Error notification generated."); }

// Any answer other than Ok leaves the table as it is.
void TfrmLoginSettings::btnUpdateDBListClick() {
    restartLoginCountdown();
    if (ShowMessageDialog(QStringLiteral("Update Database List"),
                          QStringLiteral("Do you want to replace this database list with the list\nfrom the Fennorak "
                                         "Relvane server?")) == ModalResult::Ok) {
        restartLoginCountdown();  // the question may have stood for minutes
        btnUpdateDBListClick2();
    }
}

// Replaces every row with the central list already held by the settings object; no server is
// contacted here. Only the table changes, so Cancel can still bring back the saved list.
void TfrmLoginSettings::btnUpdateDBListClick2() {
    {
        const QSignalBlocker quiet(stgDatabases);
        stgDatabases->setRowCount(0);
        for (const ServerRecord& record : parseServerList(settings_.centralList())) {
            const int row = stgDatabases->rowCount();
            // Each record adds its row first, since setCell can't write to a row that doesn't
            // exist.
            stgDatabases->setRowCount(row + 1);
            // Spaces around the values are dropped, codes become upper case and servers lower
            // case: " ab1 " is stored as "AB1" and " Host-A " as "host-a".
            setCell(row, 0, record.code.trimmed().toUpper());
            setCell(row, 1, record.name.trimmed());
            setCell(row, 2, record.serverOne.trimmed().toLower());
            setCell(row, 3, record.serverTwo.trimmed().toLower());
        }
    }
    // Fitted once after the loop, when the longest code is in the table.
    fitCodeColumn();
    stgDatabasesSelChanged();
}

// Collects the whole form, writes it and reads it back. If saving or loading throws, finished is
// not emitted.
void TfrmLoginSettings::btnApplyClick() {
    restartLoginCountdown();
    login_settings::SettingsValues values;
    values.username = edtUsername->text();
    values.password = edtPassword->text();
    values.database = edtDatabase->text();
    values.parameters = edtParameters->text();
    values.relvaneOne = edtRelvaneServerOne->text();
    values.relvaneTwo = edtRelvaneServerTwo->text();
    for (int row = 0; row < stgDatabases->rowCount(); ++row) {
        // The values go in column order, the same order in which showSettings fills the cells, so
        // the two must change together.
        values.databases.push_back({cell(row, 0), cell(row, 1), cell(row, 2), cell(row, 3)});
    }
    settings_.save(values);
    // save() writes just the file. This load brings the new values into the shared settings object
    // and to everything connected to its loaded signal.
    LoadSettings();
    emit finished();
}

void TfrmLoginSettings::btnCancelClick() {
    restartLoginCountdown();
    // Unsaved changes live only in the widgets, so reading the file again discards them, including
    // deleted rows and an imported list.
    LoadSettings();
    emit finished();
}

// Does not load the settings, so the form shows what its widgets already hold. The shell's default
// button is cleared before the switch from the login host to the settings host.
void TfrmLoginSettings::openFromLogin() {
    shell_.setDefaultButton(nullptr);
    shell_.switchScreen(shell_.loginHost(), shell_.settingsHost(), btnCancel);
}
