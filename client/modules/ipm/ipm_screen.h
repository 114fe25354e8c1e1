// The IPM module (217): pest observations and sticky-card counts, with
// location, measurements, comments and a photo; the open issues and the
// user's history.
#pragma once

#include "modules/module_screen.h"
#include "modules/ipm/record_save.h"
#include "remote/row_set.h"

#include <QDateTime>
#include <QFrame>
#include <QHash>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>

class EmptyDateEdit;
class ModuleServices;
struct Session;
class HistoryTab;
class PictureBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTimer;
class ToDoTab;


class Tfrm217 : public QWidget, public ModuleScreen {
    Q_OBJECT
public:
    explicit Tfrm217(ModuleServices& services);
    ~Tfrm217() override;

    // Screen frame and lookups.
    // First template, reset record, ready texts.
    void openSequence();
    void btnResetIPMRecordClick();
    void btnMainMenuClick() override;
    void btnKeyboardClick();
    void TabControlTemplatesChange();

    // Templates.
    void Template00Click();
    void Template01Click();
    void Template02Click();
    void Template03Click();
    void Template04Click();
    void Template05Click();
    void Template06Click();
    void TabItem1Click();
    void comboT2Sticky1Change();
    void comboT2Sticky1DblClick();
    void comboT2Sticky2DblClick();
    void comboT2Sticky3DblClick();
    void trackT2Sticky1Change();
    void trackT2Sticky2Change();
    void trackT2Sticky3Change();

    // Save.
    void btnAddIPMRecordClick();

    // Photo.
    void btnCameraClick();
    void TimerCameraGrabTimer();
    void btnClearPhotoClick();
    void T1ImageClick();
    void T2ImageClick();
    void T4ImageClick();
    void T5ImageClick();
    void T6ImageClick();
    void Image1Click();

    QPushButton* mainMenuButton() const override { return btnMainMenu; }
    QWidget* rootPanel() const override { return Panel_frm217; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFrame* Panel_frm217 = nullptr;
    QLabel* lblTitle = nullptr;

    // Location bar.
    QFrame* PanelLocation = nullptr;
    QComboBox* IPMGreenhouse = nullptr;
    QComboBox* IPMPhase = nullptr;
    QComboBox* IPMPMU = nullptr;
    QComboBox* IPMPath = nullptr;
    QComboBox* IPMSector = nullptr;
    QComboBox* IPMBay = nullptr;
    QComboBox* IPMSection = nullptr;
    QComboBox* IPMVariety = nullptr;
    QComboBox* IPMSupervisor = nullptr;

    // Templates, in tab order: To-Do List, Sticky Cards, Scouting, Mapping,
    // Maintenance, Application, IPM Issue, History.
    QFrame* PanelTemplates = nullptr;
    QTabWidget* TabControlTemplates = nullptr;
    QWidget* Template00 = nullptr;
    QWidget* Template01 = nullptr;
    QWidget* Template02 = nullptr;
    QWidget* Template03 = nullptr;
    QWidget* Template04 = nullptr;
    QWidget* Template05 = nullptr;
    QWidget* Template06 = nullptr;
    QWidget* TabItem1 = nullptr;

    // IPM Issue.
    QComboBox* ComboBoxTemplate01IPMCLASS = nullptr;
    QComboBox* ComboBoxTemplate01IPMTYPE = nullptr;
    QComboBox* ComboBoxTemplate01IPMSEVERITY = nullptr;
    QComboBox* ComboBoxTemplate01IPMZONE = nullptr;
    QComboBox* ComboBoxTemplate01IPMSCALE = nullptr;
    QComboBox* ComboBoxTemplate01IPMSCOPE = nullptr;
    QComboBox* ComboBoxTemplate01IPMSTATUS = nullptr;
    std::array<QLabel*, 16> lblT1D{};                // lblT1D1 ... lblT1D16
    std::array<QSpinBox*, 8> spinT1Whole{};          // spinT1D1 ... spinT1D4, spinT1D9 ... spinT1D12
    std::array<QDoubleSpinBox*, 4> spinT1Decimal{};  // spinT1D5 ... spinT1D8
    EmptyDateEdit* dateT1D13 = nullptr;
    EmptyDateEdit* dateT1D14 = nullptr;
    QLineEdit* editT1D15 = nullptr;
    QLineEdit* editT1D16 = nullptr;
    std::array<QComboBox*, 16> combounitsT1D{};  // combounitsT1D1 ... combounitsT1D16
    QPlainTextEdit* MemoTemplate01Comments = nullptr;
    QPlainTextEdit* MemoTemplate01Resolution = nullptr;
    PictureBox* T1Image = nullptr;

    // Sticky Cards.
    std::array<QComboBox*, 3> comboT2Sticky{};  // comboT2Sticky1, ComboT2Sticky2, ComboT2Sticky3
    std::array<QSpinBox*, 3> spinT2Sticky{};
    std::array<QSlider*, 3> trackT2Sticky{};
    QComboBox* ComboBox2 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QPlainTextEdit* T2MemoComments = nullptr;
    QPlainTextEdit* T2MemoResolution = nullptr;
    PictureBox* T2Image = nullptr;
    QLabel* T2DEFIPMCLASS = nullptr;
    QLabel* T2DEFIPMTYPE = nullptr;
    QLabel* T2DEFIPMSEVERITY = nullptr;
    QLabel* T2DEFIPMSCALE = nullptr;
    QLabel* T2DEFIPMSTATUS = nullptr;
    QLabel* T2DEFIPMSCOPE = nullptr;
    QLabel* T2DEFIPMZONE = nullptr;
    QLabel* T2IPMTYPELIST = nullptr;
    QLabel* T2DEFIPMUNITS = nullptr;
    std::array<int, 3> stickyDefaultType{};

    // Scouting.
    QPushButton* T3LeftNav = nullptr;
    QPushButton* T3NavRight = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label7 = nullptr;
    PictureBox* Image2 = nullptr;

    // Mapping, Maintenance, Application.
    QPlainTextEdit* Memo3 = nullptr;
    QPlainTextEdit* Memo4 = nullptr;
    QPlainTextEdit* Memo5 = nullptr;
    QPlainTextEdit* Memo6 = nullptr;
    QPlainTextEdit* Memo7 = nullptr;
    QPlainTextEdit* Memo8 = nullptr;
    PictureBox* T4Image = nullptr;
    PictureBox* T5Image = nullptr;
    PictureBox* T6Image = nullptr;

    ToDoTab* toDo = nullptr;
    HistoryTab* history = nullptr;

    // Command bar.
    QFrame* Panel6 = nullptr;
    QPushButton* btnAddIPMRecord = nullptr;
    QPushButton* btnResetIPMRecord = nullptr;
    QPushButton* btnCamera = nullptr;
    QPushButton* btnClearPhoto = nullptr;
    QPushButton* btnKeyboard = nullptr;
    QPushButton* btnMainMenu = nullptr;

    PictureBox* Image1 = nullptr;  // the full-screen preview
    QTimer* TimerCameraGrab = nullptr;

    void buildControls();
    void buildLocationBar(class QVBoxLayout* layout);
    void buildCommandBar(class QVBoxLayout* layout);
    QWidget* buildIssueTemplate();
    QWidget* buildStickyCardsTemplate();
    QWidget* buildScoutingTemplate();
    QWidget* buildNotesTemplate(const QString& name, QPlainTextEdit*& comments, QPlainTextEdit*& resolution,
                                PictureBox*& photo);
    void connectHandlers();

    // Reset's blocks.
    void resetIssueBlock();
    void resetStickyCardsBlock();
    void applyIssueLookup(int group, int lookup, const QString& response);
    void applyStickySetting(int lookup, const QString& response);
    void prefillFromLastPunch();
    void showPrefillCaption();

    // Tab clicks.
    void tabClicked(int index);
    void showTabCaptions(const QString& addCaption, const QString& resetCaption);
    void runFirstClickReset(QWidget* tab);
    void showClearPhotoFor(const PictureBox* box);
    void stickyDblClick(int card);
    void stickyTrackChange(int card);
    void updateAddButton();

    // Save.
    RecordSave issueSave() const;
    RecordSave stickyCardsSave() const;
    static RecordSave::Photo photoOf(const PictureBox* box);
    void showPendingCaption(QWidget* tab, const QString& otherwise);
    void fillIssueParams(ipm_providers::RecordParams& params) const;
    void fillStickyParams(ipm_providers::RecordParams& params, int card) const;
    void fillCommonParams(ipm_providers::RecordParams& params, const QString& comments,
                          const QString& resolution) const;
    void checkIssueBoxes() const;
    void checkStickySettings() const;
    void checkLocationBoxes(bool withPmu) const;
    void setAddCaption(const QString& caption);

    // Photo.
    void stopCameraWatch();
    void clearPhoto();
    PictureBox* activePictureBox() const;
    void preview(const PictureBox* box);

    ModuleServices& services_;
    Session& session_;
    RowSet CDS_IPM_LOOKUPS;
    RowSet CDS_LastPunch;
    RecordWriter writer_;
    // Saves that stopped half way, by template, until pressed again or reset.
    std::map<QWidget*, RecordSave> pending_;

    QHash<QObject*, std::function<void()>> doubleClicks_;
    QDateTime prefillLogin_;  // the login whose punch the master state holds
    bool saving_ = false;
    QTimer* sameTap_ = nullptr;  // runs for 500 ms after a save ends
};
