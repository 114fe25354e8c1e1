// The Labour Manager's controls and their places: worker column on the left,
// worker header and tabs in the centre, command buttons on the right.
#include "modules/labour/labour_screen.h"

#include "app/controls.h"
#include "app/style.h"
#include "modules/even_tabs.h"
#include "modules/fitted_label.h"
#include "modules/labour/labour_columns.h"
#include "modules/labour/row_tints.h"
#include "modules/module_frame.h"
#include "remote/wire_qt.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// In pixels: the margin and spacing of the panels on this screen.
constexpr int kPadding = 5;
// A lower limit, not a fixed height: a style that needs more room still gets it.
constexpr int kButtonHeight = 46;

// Hands the widget back with its own type, so that it can be created, named and stored in one
// expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The visible text is also what a screen reader says. A later change of the text does not change
// the accessible name with it.
QPushButton* tallButton(QWidget* parent, const char* name, const QString& text, const char* styleName) {
    QPushButton* button = makeButton(parent, QLatin1String(name), text, QLatin1String(styleName));
    button->setMinimumHeight(kButtonHeight);
    button->setAccessibleName(text);
    return button;
}

// Gives a group of controls one named parent, so that the group can be sized, shown or hidden as a
// whole.
QFrame* plainPanel(QWidget* parent, const char* name) {
    auto* panel = named(new QFrame(parent), name);
    panel->setFrameShape(QFrame::NoFrame);
    return panel;
}

// The size hint comes from a length of four characters instead of the longest entry, so a list
// with long names cannot push its neighbours out of the row. The list shows up to 25 entries
// before it scrolls.
QComboBox* pickBox(QWidget* parent, const char* name, const QString& accessibleName) {
    auto* box = named(new QComboBox(parent), name);
    box->setMaxVisibleItems(25);
    box->setAccessibleName(accessibleName);
    box->setMinimumContentsLength(4);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

// Makes either half of a header line. A title is a plain label, silver and set to the right,
// against its value. A value is a FittedLabel, and `text` is not used for it: it starts without
// one.
QLabel* headerLabel(QWidget* parent, const char* name, const QString& text, bool title) {
    QLabel* label = title ? new QLabel(text, parent) : new FittedLabel(parent);
    named(label, name);
    label->setStyleSheet(title ? QStringLiteral("font-size: 14pt; color: silver;")
                               : QStringLiteral("font-size: 14pt;"));
    if (title) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

// Finds the cell by column name and lets the rule choose the colour. A missing column means no
// tint; the check must come before the cast, which would turn -1 into a huge index.
std::optional<QColor> cellTint(const wire::Rows& rows, std::size_t row, const char* column,
                               std::optional<QColor> (*rule)(const QString&)) {
    const int index = rows.columnIndex(column);
    if (index < 0) return std::nullopt;
    return rule(remote::cellText(rows, row, static_cast<std::size_t>(index)));
}

// An invalid QVariant tells the view that the row has no background of its own.
QVariant asBackground(std::optional<QColor> tint) { return tint ? QVariant(*tint) : QVariant(); }

}  // namespace

// Builds the screen from the outside in. The frame comes first, because the three columns take its
// panel as their parent and the right one also takes its menu button. The grids are set up last,
// when the tables made by the column builders exist.
void Tfrm190::buildControls() {
    const ModuleFrame frame =
        makeModuleFrame(this, QStringLiteral("Panel_frm190"), QStringLiteral("Ulmira Labour Manager"));
    // Must be set before the column builders run: they read this member for their parent.
    Panel_frm190 = frame.root;
    lblTitle = frame.title;
    btnMainMenu = frame.mainMenu;
    btnMainMenu->setMinimumSize(0, kButtonHeight);
    btnMainMenu->setAccessibleName(btnMainMenu->text());

    auto* body = new QHBoxLayout;
    body->setSpacing(kPadding);
    body->addWidget(buildWorkerColumn());
    // The only part with a stretch factor: the side columns are fixed at 300 and 125 pixels, so
    // the centre takes the width that remains.
    body->addWidget(buildCentre(), 1);
    body->addWidget(buildRightColumn());
    frame.layout->addLayout(body, 1);

    // Belongs to no layout, so it takes no room and whoever shows it must also place it. Being
    // created after the columns, it lies above them in the stacking order.
    Image1 = named(new QLabel(Panel_frm190), "Image1");
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 200); border-radius: 10px;"));
    Image1->setAccessibleName(QStringLiteral("Enlarged photo"));
    Image1->hide();
    setUpGrids();
}

// Stacks the calendar, the search label, the worker grid and the filter buttons. Only the grid
// stretches, so a taller window shows more workers.
QFrame* Tfrm190::buildWorkerColumn() {
    Panel7 = plainPanel(Panel_frm190, "Panel7");
    Panel7->setFixedWidth(300);
    auto* column = new QVBoxLayout(Panel7);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);

    Calendar1 = named(new QCalendarWidget(Panel7), "Calendar1");
    Calendar1->setFirstDayOfWeek(Qt::Sunday);
    Calendar1->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    Calendar1->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    Calendar1->setGridVisible(true);
    Calendar1->setAccessibleName(QStringLiteral("Date"));
    Calendar1->setSelectedDate(QDate::currentDate());
    column->addWidget(Calendar1);

    LabelWorkerSearch = named(new QLabel(QStringLiteral("Searching..."), Panel7), "LabelWorkerSearch");
    column->addWidget(LabelWorkerSearch);
    stgWorkers = named(new QTableView(Panel7), "stgWorkers");
    stgWorkers->setAccessibleName(QStringLiteral("Workers"));
    column->addWidget(stgWorkers, 1);

    auto* filters = new QHBoxLayout;
    filters->setSpacing(kPadding);
    btnAllWorkers = tallButton(Panel7, "btnAllWorkers", QStringLiteral("All"), "btnDarkGreyStyle1");
    btnPresentWorkers = tallButton(Panel7, "btnPresentWorkers", QStringLiteral("Here"), "btnDarkGreyStyle1");
    btnAbsentWorkers = tallButton(Panel7, "btnAbsentWorkers", QStringLiteral("Away"), "btnDarkGreyStyle1");
    btnCheckWorkers = tallButton(Panel7, "btnCheckWorkers", QStringLiteral("Check"), "btnDarkGreyStyle1");
    // With their own width hints ignored and equal stretch, the four buttons come out alike
    // whatever their text. Of the 300 pixels 10 go to the margins and 15 to the gaps, which leaves
    // 275, or about 68 for each button.
    for (QPushButton* button : {btnAllWorkers, btnPresentWorkers, btnAbsentWorkers, btnCheckWorkers}) {
        button->setMinimumWidth(0);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        filters->addWidget(button, 1);
    }
    column->addLayout(filters);
    return Panel7;
}

// Puts the worker header above the tabs. Panel2 has to be set before buildWorkerHeader() is
// called, as that uses it for a parent.
QFrame* Tfrm190::buildCentre() {
    Panel2 = plainPanel(Panel_frm190, "Panel2");
    auto* centre = new QVBoxLayout(Panel2);
    centre->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    centre->addWidget(buildWorkerHeader());
    LabelWorkSearch = named(new QLabel(QStringLiteral("Searching..."), Panel2), "LabelWorkSearch");
    centre->addWidget(LabelWorkSearch);

    TabControl1 = named(new EvenTabWidget(Panel2), "TabControl1");
    TabControl1->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 6px 2px; font-size: 14px; }"));
    // The pages are made without a parent and the tab widget takes ownership as they are added.
    // The order of these calls sets the tab indexes, 0 for punches to 3 for exceptions.
    TabControl1->addTab(buildPunchesTab(), QStringLiteral("Worker Punches"));
    TabControl1->addTab(buildHistoryTab(), QStringLiteral("History Detail"));
    TabControl1->addTab(buildNotesTab(), QStringLiteral("Notes"));
    // Only an empty page is made here; it gets no layout or controls in this method.
    TabShiftExceptions = named(new QWidget, "TabShiftExceptions");
    TabControl1->addTab(TabShiftExceptions, QStringLiteral("Shift Exceptions"));
    centre->addWidget(TabControl1, 1);
    return Panel2;
}

// Lays out the photo on the left and seven lines of title and value beside it. The fixed height of
// 195 holds the photo's 175 and the two margins of 5, with 10 to spare.
QFrame* Tfrm190::buildWorkerHeader() {
    Panel3 = plainPanel(Panel2, "Panel3");
    Panel3->setFixedHeight(195);
    auto* header = new QGridLayout(Panel3);
    header->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    header->setVerticalSpacing(0);

    WorkerPhoto = named(new QLabel(Panel3), "WorkerPhoto");
    WorkerPhoto->setFixedSize(155, 175);
    WorkerPhoto->setAlignment(Qt::AlignCenter);
    WorkerPhoto->setStyleSheet(QStringLiteral("border-radius: 5px;"));
    WorkerPhoto->setAccessibleName(QStringLiteral("Worker photo"));
    WorkerPhoto->setPixmap(placeholderPhoto(WorkerPhoto->size()));
    // Spans seven grid rows, one for each entry of the table below. A line added there needs a
    // larger span here, or it would run on under the photo.
    header->addWidget(WorkerPhoto, 0, 0, 7, 1, Qt::AlignTop);
    // Stays hidden and outside the layout; it has the same size as the photo label, so its picture
    // fits there without scaling.
    WorkerPhotoDefault = named(new QLabel(Panel3), "WorkerPhotoDefault");
    WorkerPhotoDefault->setFixedSize(155, 175);
    WorkerPhotoDefault->setPixmap(placeholderPhoto(WorkerPhotoDefault->size()));
    WorkerPhotoDefault->hide();

    // Each entry points at the two label members it fills, so the loop can create the labels and
    // store them in the class. The order of the entries is the order of the lines on the screen.
    const struct {
        QLabel** title;
        const char* titleName;
        const char* caption;
        QLabel** value;
        const char* valueName;
    } lines[] = {
        {&NameTitle, "NameTitle", "Name", &WorkerName, "WorkerName"},
        {&TeamTitle, "TeamTitle", "Team", &WorkerTeam, "WorkerTeam"},
        {&ShiftTitle, "ShiftTitle", "Shift", &WorkerShift, "WorkerShift"},
        {&FirstTitle, "FirstTitle", "Active", &WorkerFirst, "WorkerFirst"},
        {&LastTitle, "LastTitle", "Activity", &WorkerLast, "WorkerLast"},
        {&DefaultTitle, "DefaultTitle", "Station", &WorkerDefault, "WorkerDefault"},
        {&HistoryTitle, "HistoryTitle", "History", &WorkerHistory, "WorkerHistory"},
    };
    int row = 0;
    for (const auto& line : lines) {
        *line.title = headerLabel(Panel3, line.titleName, QLatin1String(line.caption), true);
        *line.value = headerLabel(Panel3, line.valueName, {}, false);
        (*line.value)->setMinimumWidth(0);
        (*line.value)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Column 0 is the photo's, so titles go in column 1 and values in column 2. A value's
        // width hint is ignored, so a long name or team cannot widen the header.
        header->addWidget(*line.title, row, 1);
        header->addWidget(*line.value, row, 2);
        ++row;
    }
    // Spare width goes to the values, which keeps the titles close to the photo.
    header->setColumnStretch(2, 1);
    return Panel3;
}

// Puts the punch grid above an entry area of three rows and four columns: the slider, then
// activity, time and buttons, then the four place lists. The controls are created in reading
// order, which is also the order in which Tab visits them by default.
QWidget* Tfrm190::buildPunchesTab() {
    TabRawPunches = named(new QWidget, "TabRawPunches");
    auto* tab = new QVBoxLayout(TabRawPunches);
    tab->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    stgWork = named(new QTableView(TabRawPunches), "stgWork");
    stgWork->setAccessibleName(QStringLiteral("Punches"));
    tab->addWidget(stgWork, 1);

    GridPanelLayout3 = plainPanel(TabRawPunches, "GridPanelLayout3");
    auto* grid = new QGridLayout(GridPanelLayout3);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(kPadding);
    // The minimum holds for row 0 even while its slider panel is hidden, so showing the slider
    // moves the rows below it little.
    for (const auto& [index, height] : {std::pair{0, 40}, std::pair{1, 45}, std::pair{2, 45}})
        grid->setRowMinimumHeight(index, height);
    // Columns 1 to 3 have minimum widths of 100, 115 and 115; column 0, with the activity and
    // phase lists, takes what is left over.
    grid->setColumnStretch(0, 1);
    for (const auto& [index, width] : {std::pair{1, 100}, std::pair{2, 115}, std::pair{3, 115}})
        grid->setColumnMinimumWidth(index, width);

    AddPunchTimeSlider = plainPanel(GridPanelLayout3, "AddPunchTimeSlider");
    auto* slider = new QHBoxLayout(AddPunchTimeSlider);
    slider->setContentsMargins(0, 0, 0, 0);
    lblStartShift = named(new QLabel(QStringLiteral("06:00"), AddPunchTimeSlider), "lblStartShift");
    TrackBar1 = named(new QSlider(Qt::Horizontal, AddPunchTimeSlider), "TrackBar1");
    // The value is a position from 0 to 100, not a time: code that reads it has to convert it with
    // the shift's start and end.
    TrackBar1->setRange(0, 100);
    TrackBar1->setAccessibleName(QStringLiteral("Punch time"));
    lblEndShift = named(new QLabel(QStringLiteral("18:00"), AddPunchTimeSlider), "lblEndShift");
    slider->addWidget(lblStartShift);
    slider->addWidget(TrackBar1, 1);
    slider->addWidget(lblEndShift);
    // Hidden from the start, together with both of its labels, since they are children of this
    // panel.
    AddPunchTimeSlider->hide();
    grid->addWidget(AddPunchTimeSlider, 0, 0, 1, 4);

    ComboBoxActivityList = pickBox(GridPanelLayout3, "ComboBoxActivityList", QStringLiteral("Activity"));
    // Starts at 06:00, the same time as the slider's left label.
    TimeEdit1 = named(new QTimeEdit(QTime(6, 0), GridPanelLayout3), "TimeEdit1");
    TimeEdit1->setDisplayFormat(QStringLiteral("HH:mm"));
    TimeEdit1->setAccessibleName(QStringLiteral("Punch time"));
    btnToggle = tallButton(GridPanelLayout3, "btnToggle", QStringLiteral("Toggle Punch"), "btnDarkGreyStyle1");
    AddPunch = tallButton(GridPanelLayout3, "AddPunch", QStringLiteral("Add Punch"), "btnGreenStyle1");
    grid->addWidget(ComboBoxActivityList, 1, 0);
    grid->addWidget(TimeEdit1, 1, 1);
    grid->addWidget(btnToggle, 1, 2);
    grid->addWidget(AddPunch, 1, 3);

    ComboBoxPH = pickBox(GridPanelLayout3, "ComboBoxPH", QStringLiteral("Phase"));
    ComboBoxPT = pickBox(GridPanelLayout3, "ComboBoxPT", QStringLiteral("Path"));
    ComboBoxGH = pickBox(GridPanelLayout3, "ComboBoxGH", QStringLiteral("Greenhouse"));
    ComboBoxTC = pickBox(GridPanelLayout3, "ComboBoxTC", QStringLiteral("Station"));
    grid->addWidget(ComboBoxPH, 2, 0);
    grid->addWidget(ComboBoxPT, 2, 1);
    grid->addWidget(ComboBoxGH, 2, 2);
    grid->addWidget(ComboBoxTC, 2, 3);
    tab->addWidget(GridPanelLayout3);
    return TabRawPunches;
}

// The grid is the page's only content, so it fills the page without a stretch factor.
QWidget* Tfrm190::buildHistoryTab() {
    TabWorkHistory = named(new QWidget, "TabWorkHistory");
    auto* tab = new QVBoxLayout(TabWorkHistory);
    tab->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    stgWorkHistory = named(new QTableView(TabWorkHistory), "stgWorkHistory");
    stgWorkHistory->setAccessibleName(QStringLiteral("Work history"));
    tab->addWidget(stgWorkHistory);
    return TabWorkHistory;
}

// The upper part is for reading, with the list of notes beside the text of one; the lower part is
// for writing. Memo2 is read-only and Memo1 takes the new text, so the two must not be mixed up.
QWidget* Tfrm190::buildNotesTab() {
    TabWorkerNotes = named(new QWidget, "TabWorkerNotes");
    auto* tab = new QVBoxLayout(TabWorkerNotes);
    tab->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    auto* notes = new QHBoxLayout;
    stgWorkerNotes = named(new QTableView(TabWorkerNotes), "stgWorkerNotes");
    // The list keeps its 225 pixels, and the note's text gets the extra width of a wide window.
    stgWorkerNotes->setFixedWidth(225);
    stgWorkerNotes->setAccessibleName(QStringLiteral("Notes"));
    Memo2 = named(new QPlainTextEdit(TabWorkerNotes), "Memo2");
    Memo2->setReadOnly(true);
    Memo2->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo2->setAccessibleName(QStringLiteral("Note text"));
    notes->addWidget(stgWorkerNotes);
    notes->addWidget(Memo2, 1);
    tab->addLayout(notes, 1);

    GridPanelLayout2 = plainPanel(TabWorkerNotes, "GridPanelLayout2");
    // Three rows share this height. Two buttons at their minimum of 46 and two gaps of 5 take 102
    // of the 145, which leaves 43 for the date field.
    GridPanelLayout2->setFixedHeight(145);
    auto* entry = new QGridLayout(GridPanelLayout2);
    entry->setContentsMargins(0, 0, 0, 0);
    entry->setSpacing(kPadding);
    Memo1 = named(new QPlainTextEdit(GridPanelLayout2), "Memo1");
    Memo1->setAccessibleName(QStringLiteral("New note"));
    Memo1->setPlaceholderText(QStringLiteral("New note"));
    DateEdit1 = named(new QDateEdit(QDate::currentDate(), GridPanelLayout2), "DateEdit1");
    DateEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Must come before the next line: calendarWidget() returns null as long as the calendar popup
    // is off.
    DateEdit1->setCalendarPopup(true);
    DateEdit1->calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    DateEdit1->setAccessibleName(QStringLiteral("Note date"));
    btnAddNote = tallButton(GridPanelLayout2, "btnAddNote", QStringLiteral("Add Note"), "btnGreenStyle1");
    btnDeleteNote = tallButton(GridPanelLayout2, "btnDeleteNote", QStringLiteral("Delete Note"), "btnRedStyle1");
    // The text box covers the three rows next to the date and the two buttons, and with column 0
    // stretched it also takes the spare width.
    entry->addWidget(Memo1, 0, 0, 3, 1);
    entry->addWidget(DateEdit1, 0, 1);
    entry->addWidget(btnAddNote, 1, 1);
    entry->addWidget(btnDeleteNote, 2, 1);
    entry->setColumnStretch(0, 1);
    entry->setColumnMinimumWidth(1, 150);
    tab->addWidget(GridPanelLayout2);
    return TabWorkerNotes;
}

// Sets the command buttons in a strip of 125 pixels. The main menu button was made with the frame
// and moves here: adding it to this layout makes PanelRight its parent.
QFrame* Tfrm190::buildRightColumn() {
    PanelRight = plainPanel(Panel_frm190, "PanelRight");
    PanelRight->setFixedWidth(125);
    auto* column = new QVBoxLayout(PanelRight);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    btnCamera1 = tallButton(PanelRight, "btnCamera1", QStringLiteral("Camera 1"), "btnDarkGreyStyle1");
    btnCamera1->setEnabled(false);  // no camera is wired to this screen
    ReloadPhoto = tallButton(PanelRight, "ReloadPhoto", QStringLiteral("Reload Photo"), "btnDarkGreyStyle1");
    btnReloadLists = tallButton(PanelRight, "btnReloadLists", QStringLiteral("Reload Lists"), "btnDarkGreyStyle1");
    btnKeyboard = tallButton(PanelRight, "btnKeyboard", QStringLiteral("Keyboard"), "btnDarkGreyStyle1");
    // With the width hints ignored, a long text such as "Reload Photo" cannot ask for more than
    // the strip has; the smaller font and thin padding help it fit into the 115 pixels between the
    // margins.
    for (QPushButton* button : {btnCamera1, ReloadPhoto, btnReloadLists, btnKeyboard, btnMainMenu}) {
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        button->setStyleSheet(QStringLiteral("padding: 4px 2px; font-size: 15px;"));
    }
    column->addWidget(btnCamera1);
    column->addWidget(ReloadPhoto);
    // Takes the free height, so the photo buttons stay at the top and the other three at the
    // bottom.
    column->addStretch(1);
    column->addWidget(btnReloadLists);
    column->addWidget(btnKeyboard);
    column->addWidget(btnMainMenu);
    return PanelRight;
}

// Joins each table to its model and column list and gives three of them a rule for row colours;
// the notes stay plain. The tables must have been built before this runs.
void Tfrm190::setUpGrids() {
    setUpRowGrid(stgWorkers, &workersModel_, labour_columns::workers());
    // A worker's colour depends on two cells together, the punches and the seconds worked, so this
    // rule does not go through cellTint(). If either column is missing, the row gets no colour.
    workersModel_.setRowBackground([](const wire::Rows& rows, std::size_t row) {
        const int punches = rows.columnIndex("PUNCHES");
        const int seconds = rows.columnIndex("SECS_WORKED");
        if (punches < 0 || seconds < 0) return QVariant();
        return asBackground(row_tints::workerTint(remote::cellText(rows, row, static_cast<std::size_t>(punches)),
                                                  remote::cellText(rows, row, static_cast<std::size_t>(seconds))));
    });
    setUpRowGrid(stgWork, &punchesModel_, labour_columns::punches());
    // Punches and history both read TIMETYPE, but each has its own colour rule, so the same type
    // may look different in the two grids.
    punchesModel_.setRowBackground([](const wire::Rows& rows, std::size_t row) {
        return asBackground(cellTint(rows, row, "TIMETYPE", row_tints::punchTint));
    });
    setUpRowGrid(stgWorkHistory, &historyModel_, labour_columns::history());
    historyModel_.setRowBackground([](const wire::Rows& rows, std::size_t row) {
        return asBackground(cellTint(rows, row, "TIMETYPE", row_tints::historyTint));
    });
    setUpRowGrid(stgWorkerNotes, &notesModel_, labour_columns::notes());
    // The look is set in one place for the four grids; a grid added to the screen has to join this
    // list to match them.
    for (QTableView* grid : {stgWorkers, stgWork, stgWorkHistory, stgWorkerNotes}) {
        style::setStyleLookup(grid, QStringLiteral("stgDatabasesStyle1"));
        // The column widths are narrow: a smaller font and tight header cells fit them.
        grid->setStyleSheet(QStringLiteral("QTableView { font-size: 14px; } QHeaderView::section { padding: 2px; }"));
    }
}
