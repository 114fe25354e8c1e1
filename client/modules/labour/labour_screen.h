// The Labour Manager (module 190): the workers of the supervisor's teams on a
// chosen date, a worker's punches, history and notes.
#pragma once

#include "modules/even_tabs.h"
#include "modules/labour/worker_photos.h"
#include "modules/module_screen.h"
#include "remote/row_set.h"
#include "remote/row_set_model.h"

#include <QFrame>
#include <QWidget>

#include <cstdint>
#include <memory>

class QCalendarWidget;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTableView;
class QTimeEdit;

class ModuleServices;

class Tfrm190 : public QWidget, public ModuleScreen {
    Q_OBJECT
public:
    explicit Tfrm190(ModuleServices& services);
    ~Tfrm190() override;

    // Screen, worker list and date.
    void FormCreate();
    void DateEdit1Change();
    void btnAllWorkersClick();
    void btnPresentWorkersClick();
    void btnAbsentWorkersClick();
    void btnCheckWorkersClick();
    void stgWorkersSelChanged();
    void stgWorkersHeaderClick() {}  // the list keeps the server's order
    void btnMainMenuClick() override;
    void Panel1Resize();
    void Panel2Resize();
    void Panel_frm190Resize();

    // Worker detail and photo.
    void TabRawPunchesDblClick();
    void WorkerPhotoClick();
    void Image1Click();
    void ReloadPhotoClick();

    // Punches.
    void TabRawPunchesClick();
    void stgWorkSelChanged();
    void ComboBoxActivityListChange();
    void TrackBar1Change();
    void TimeEdit1Enter();
    void AddPunchClick();
    void btnToggleClick();
    void stgWorkCellDblClick();

    // Work history.
    void TabWorkHistoryClick();
    void TabWorkHistoryDblClick();

    // Notes.
    void TabWorkerNotesClick();
    void stgWorkerNotesSelChanged();
    void btnAddNoteClick();
    void btnDeleteNoteClick();

    // Pick lists.
    void btnReloadListsClick();
    void btnKeyboardClick();

    // The launcher's part.
    void showWorkerFilter(int filter);
    int workerFilter() const;
    void showRawPunchesTab();
    void setCalendarToday();
    QPushButton* mainMenuButton() const override { return btnMainMenu; }
    QWidget* rootPanel() const override { return Panel_frm190; }

    // The worker of the selected row ("0" in front of its number cell), 0 without one.
    int selectedWorker() const;
    QDate calendarDate() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFrame* Panel_frm190 = nullptr;
    QLabel* lblTitle = nullptr;

    // Left column: calendar, worker list, filters.
    QFrame* Panel7 = nullptr;
    QCalendarWidget* Calendar1 = nullptr;
    QLabel* LabelWorkerSearch = nullptr;
    QTableView* stgWorkers = nullptr;
    QPushButton* btnAllWorkers = nullptr;
    QPushButton* btnPresentWorkers = nullptr;
    QPushButton* btnAbsentWorkers = nullptr;
    QPushButton* btnCheckWorkers = nullptr;

    // Centre: worker header and tabs.
    QFrame* Panel2 = nullptr;
    QFrame* Panel3 = nullptr;
    QLabel* WorkerPhoto = nullptr;
    QLabel* WorkerPhotoDefault = nullptr;
    QLabel* NameTitle = nullptr;
    QLabel* TeamTitle = nullptr;
    QLabel* ShiftTitle = nullptr;
    QLabel* FirstTitle = nullptr;
    QLabel* LastTitle = nullptr;
    QLabel* DefaultTitle = nullptr;
    QLabel* HistoryTitle = nullptr;
    QLabel* WorkerName = nullptr;
    QLabel* WorkerTeam = nullptr;
    QLabel* WorkerShift = nullptr;
    QLabel* WorkerFirst = nullptr;
    QLabel* WorkerLast = nullptr;
    QLabel* WorkerDefault = nullptr;
    QLabel* WorkerHistory = nullptr;
    QLabel* LabelWorkSearch = nullptr;
    EvenTabWidget* TabControl1 = nullptr;
    QWidget* TabRawPunches = nullptr;
    QWidget* TabWorkHistory = nullptr;
    QWidget* TabWorkerNotes = nullptr;
    QWidget* TabShiftExceptions = nullptr;

    // Punches tab.
    QTableView* stgWork = nullptr;
    QFrame* GridPanelLayout3 = nullptr;
    QFrame* AddPunchTimeSlider = nullptr;
    QLabel* lblStartShift = nullptr;
    QSlider* TrackBar1 = nullptr;
    QLabel* lblEndShift = nullptr;
    QComboBox* ComboBoxActivityList = nullptr;
    QTimeEdit* TimeEdit1 = nullptr;
    QPushButton* btnToggle = nullptr;
    QPushButton* AddPunch = nullptr;
    QComboBox* ComboBoxPH = nullptr;
    QComboBox* ComboBoxPT = nullptr;
    QComboBox* ComboBoxGH = nullptr;
    QComboBox* ComboBoxTC = nullptr;

    // History tab.
    QTableView* stgWorkHistory = nullptr;

    // Notes tab.
    QTableView* stgWorkerNotes = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QFrame* GridPanelLayout2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QDateEdit* DateEdit1 = nullptr;
    QPushButton* btnAddNote = nullptr;
    QPushButton* btnDeleteNote = nullptr;

    // Right column.
    QFrame* PanelRight = nullptr;
    QPushButton* btnCamera1 = nullptr;
    QPushButton* ReloadPhoto = nullptr;
    QPushButton* btnReloadLists = nullptr;
    QPushButton* btnKeyboard = nullptr;
    QPushButton* btnMainMenu = nullptr;

    // The enlarged photo over the whole screen.
    QLabel* Image1 = nullptr;

    // Row sets on the menu connection.
    std::unique_ptr<RowSet> CDS_CurrentWorkers;
    std::unique_ptr<RowSet> CDS_RawPunches;
    std::unique_ptr<RowSet> CDS_WorkerInfo;
    std::unique_ptr<RowSet> CDS_ActivityList;
    std::unique_ptr<RowSet> CDS_Labour_Lookups;
    std::unique_ptr<RowSet> CDS_WorkHistory;
    std::unique_ptr<RowSet> CDS_WorkerNotes;
    std::unique_ptr<RowSet> CDS_WorkerPhotos;
    std::unique_ptr<RowSet> CDS_Commands;  // runs the command providers

    WorkerPhotoCache WorkerPhotos;

    void buildControls();
    QFrame* buildWorkerColumn();
    QFrame* buildCentre();
    QFrame* buildWorkerHeader();
    QWidget* buildPunchesTab();
    QWidget* buildHistoryTab();
    QWidget* buildNotesTab();
    QFrame* buildRightColumn();
    void connectHandlers();
    void setUpGrids();

    // The tabs' status line: "Searching..." shown at once, then the count.
    std::int64_t beginTabLoad();
    void showTabCount(const QString& prefix, int count, const QString& singular, const QString& plural,
                      std::int64_t start);
    void chooseFilter(int filter);
    void showFilterButtons(int filter);
    void showPunchRows();
    void fillActivities(bool allOfThem);
    void fillWorkerDetail();
    void clearWorkerDetail();
    void fetchWorkerPhoto(int employee);
    void showWorkerPhoto(int employee);
    bool validWorkerSelected() const;
    QWidget* activeTab() const;
    void moveToSelectedRow(RowSet& rows, const QTableView* grid);

    ModuleServices& services_;
    RowSetModel workersModel_;
    RowSetModel punchesModel_;
    RowSetModel historyModel_;
    RowSetModel notesModel_;
    int rememberedWorker_ = 0;
};
