#include "modules/labour/labour_screen.h"

#include "app/session.h"
#include "app/style.h"
#include "app/tag.h"
#include "app/ui_helpers.h"
#include "base/platform.h"
#include "modules/even_tabs.h"
#include "modules/labour/labour_columns.h"
#include "modules/labour/labour_providers.h"
#include "modules/labour/labour_texts.h"
#include "modules/module_services.h"
#include "modules/row_grid.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabBar>
#include <QTableView>
#include <QTimeEdit>

#include <array>

Tfrm190::Tfrm190(ModuleServices& services) : services_(services) {
    setObjectName(QStringLiteral("frm190"));
    setWindowTitle(QStringLiteral("Ulmira Labour Manager"));
    RemoteConnection& connection = services_.connection();
    for (std::unique_ptr<RowSet>* rows :
         {&CDS_CurrentWorkers, &CDS_RawPunches, &CDS_WorkerInfo, &CDS_ActivityList, &CDS_Labour_Lookups,
          &CDS_WorkHistory, &CDS_WorkerNotes, &CDS_WorkerPhotos, &CDS_Commands}) {
        *rows = std::make_unique<RowSet>(connection);
    }
    buildControls();
    connectHandlers();
    FormCreate();
}

Tfrm190::~Tfrm190() = default;

void Tfrm190::FormCreate() {
    const QSignalBlocker quiet(Calendar1);
    Calendar1->setSelectedDate(QDate::currentDate());
    rememberedWorker_ = 0;
}

void Tfrm190::connectHandlers() {
    connect(Calendar1, &QCalendarWidget::selectionChanged, this, &Tfrm190::DateEdit1Change);
    connect(btnAllWorkers, &QPushButton::clicked, this, &Tfrm190::btnAllWorkersClick);
    connect(btnPresentWorkers, &QPushButton::clicked, this, &Tfrm190::btnPresentWorkersClick);
    connect(btnAbsentWorkers, &QPushButton::clicked, this, &Tfrm190::btnAbsentWorkersClick);
    connect(btnCheckWorkers, &QPushButton::clicked, this, &Tfrm190::btnCheckWorkersClick);
    connect(stgWorkers->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &Tfrm190::stgWorkersSelChanged);
    connect(btnMainMenu, &QPushButton::clicked, this, &Tfrm190::btnMainMenuClick);

    // A tab's load runs when it becomes current and again when its tab is clicked while current.
    connect(TabControl1, &QTabWidget::currentChanged, this, [this] {
        stgWorkersSelChanged();
        Panel2Resize();
    });
    connect(TabControl1, &QTabWidget::tabBarClicked, this, [this](int index) {
        if (index == TabControl1->currentIndex()) stgWorkersSelChanged();
    });
    connect(TabControl1, &QTabWidget::tabBarDoubleClicked, this, [this](int index) {
        if (TabControl1->widget(index) == TabRawPunches) TabRawPunchesDblClick();
        if (TabControl1->widget(index) == TabWorkHistory) TabWorkHistoryDblClick();
    });

    connect(ReloadPhoto, &QPushButton::clicked, this, &Tfrm190::ReloadPhotoClick);
    connect(btnReloadLists, &QPushButton::clicked, this, &Tfrm190::btnReloadListsClick);
    connect(btnKeyboard, &QPushButton::clicked, this, &Tfrm190::btnKeyboardClick);

    connect(stgWork->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &Tfrm190::stgWorkSelChanged);
    connect(stgWork, &QTableView::doubleClicked, this, &Tfrm190::stgWorkCellDblClick);
    for (QComboBox* box : {ComboBoxActivityList, ComboBoxGH, ComboBoxTC, ComboBoxPT}) {
        connect(box, &QComboBox::currentIndexChanged, this, &Tfrm190::ComboBoxActivityListChange);
    }
    connect(TrackBar1, &QSlider::valueChanged, this, &Tfrm190::TrackBar1Change);
    connect(AddPunch, &QPushButton::clicked, this, &Tfrm190::AddPunchClick);
    connect(btnToggle, &QPushButton::clicked, this, &Tfrm190::btnToggleClick);

    connect(stgWorkerNotes->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &Tfrm190::stgWorkerNotesSelChanged);
    connect(btnAddNote, &QPushButton::clicked, this, &Tfrm190::btnAddNoteClick);
    connect(btnDeleteNote, &QPushButton::clicked, this, &Tfrm190::btnDeleteNoteClick);
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        // The note column holds 500 characters; more is cut as it is typed.
        constexpr int kLongestNote = 500;
        const QString text = Memo1->toPlainText();
        if (text.size() <= kLongestNote) return;
        const QSignalBlocker quiet(Memo1);
        Memo1->setPlainText(text.left(kLongestNote));
        Memo1->moveCursor(QTextCursor::End);
    });

    for (QObject* watched :
         std::initializer_list<QObject*>{Panel_frm190, Panel7, stgWorkers, Panel2, stgWork, stgWorkHistory,
                                         stgWorkerNotes, WorkerPhoto, Image1, TimeEdit1}) {
        watched->installEventFilter(this);
    }
}

bool Tfrm190::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == Panel_frm190) Panel_frm190Resize();
        if (watched == Panel7 || watched == stgWorkers) Panel1Resize();
        if (watched == Panel2 || watched == stgWork || watched == stgWorkHistory || watched == stgWorkerNotes)
            Panel2Resize();
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
        if (watched == WorkerPhoto) WorkerPhotoClick();
        if (watched == Image1) Image1Click();
        break;
    case QEvent::FocusIn:
        if (watched == TimeEdit1) TimeEdit1Enter();
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void Tfrm190::btnMainMenuClick() { services_.returnToMainMenu(btnMainMenu); }

void Tfrm190::btnKeyboardClick() { ShowOnScreenKeyboard(); }

void Tfrm190::Panel1Resize() { FitGridColumn(stgWorkers, labour_columns::kWorkerName); }

void Tfrm190::Panel2Resize() {
    QWidget* tab = activeTab();
    if (tab == TabRawPunches) FitGridColumn(stgWork, labour_columns::kPunchActivityName);
    if (tab == TabWorkHistory) FitGridColumn(stgWorkHistory, labour_columns::kPunchActivityName);
    if (tab == TabWorkerNotes) FitGridColumn(stgWorkerNotes, labour_columns::kNoteAuthor);
    TabControl1->setTabWidth(TabControl1->width() / 4);
}

void Tfrm190::Panel_frm190Resize() {
    Panel1Resize();
    Panel2Resize();
    Image1->setGeometry(Panel_frm190->rect().adjusted(50, 50, -50, -50));
    if (Image1->isVisible()) showWorkerPhoto(CDS_WorkerInfo->Active() ? CDS_WorkerInfo->AsInteger("EMPLOYEE") : 0);
}

void Tfrm190::showWorkerFilter(int filter) {
    setTag(stgWorkers, filter);
    showFilterButtons(filter);
}

void Tfrm190::showFilterButtons(int filter) {
    const std::array buttons{btnAllWorkers, btnPresentWorkers, btnAbsentWorkers, btnCheckWorkers};
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
        const QString wanted = i == filter ? QStringLiteral("btnGreenStyle1") : QStringLiteral("btnDarkGreyStyle1");
        if (style::styleLookup(buttons[i]).compare(wanted, Qt::CaseInsensitive) != 0)
            style::setStyleLookup(buttons[i], wanted);
    }
}

int Tfrm190::workerFilter() const { return tagOf(stgWorkers); }

void Tfrm190::showRawPunchesTab() {
    const QSignalBlocker quiet(TabControl1);
    TabControl1->setCurrentWidget(TabRawPunches);
}

void Tfrm190::setCalendarToday() {
    const QSignalBlocker quiet(Calendar1);
    Calendar1->setSelectedDate(QDate::currentDate());
}

QDate Tfrm190::calendarDate() const { return Calendar1->selectedDate(); }

int Tfrm190::selectedWorker() const {
    return (QStringLiteral("0") + selectedCell(stgWorkers, labour_columns::kWorkerNumber)).toInt();
}

bool Tfrm190::validWorkerSelected() const {
    return selectedGridRow(stgWorkers) >= 0 && selectedWorker() >= labour_providers::kFirstWorker;
}

QWidget* Tfrm190::activeTab() const { return TabControl1->currentWidget(); }

void Tfrm190::moveToSelectedRow(RowSet& rows, const QTableView* grid) {
    const int row = selectedGridRow(grid);
    if (rows.Active() && row >= 0 && row < rows.RecordCount()) rows.MoveTo(row);
}

std::int64_t Tfrm190::beginTabLoad() {
    const std::int64_t start = platform::monotonicMs();
    LabelWorkSearch->setText(QStringLiteral("Searching..."));
    QCoreApplication::processEvents();
    return start;
}

void Tfrm190::showTabCount(const QString& prefix, int count, const QString& singular, const QString& plural,
                           std::int64_t start) {
    LabelWorkSearch->setText(prefix + labour_texts::countText(count, singular, plural, services_.session().Debug,
                                                              platform::monotonicMs() - start));
}
