// The IPM module (217): pest observations and sticky-card counts, with
// location, measurements, comments and a photo; the open issues and the
// user's history. The screen composes the location bar, one class per tab
// and the command bar; the tabs share the location.
#pragma once

#include "modules/ipm/ipm_location.h"
#include "modules/ipm/record_save.h"

#include "modules/module_screen.h"
#include "modules/one_tap.h"
#include "remote/row_set.h"

#include <QDateTime>
#include <QFrame>
#include <QWidget>

#include <map>

class CameraWatch;
class ElidedButton;
class HeatMapTab;
class HistoryTab;
class IssueTab;
class LocationBar;
class ModuleServices;
class NotesTab;
class PictureBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
class QVBoxLayout;
class ScoutingTab;
class StickyCardsTab;
class TemplateTab;
class ToDoTab;
struct RecordContext;
struct Session;

class Tfrm217 : public QWidget, public ModuleScreen {
    Q_OBJECT
public:
    explicit Tfrm217(ModuleServices& services);
    ~Tfrm217() override;

    // The launcher's open sequence: To-Do List, a reset, the ready caption.
    void openSequence();
    void btnResetIPMRecordClick();
    void btnMainMenuClick() override;
    void btnKeyboardClick();
    // The current tab changed, by a tap, a key or the accessibility bus.
    void TabControlTemplatesChange();
    void btnAddIPMRecordClick();
    void btnCameraClick();
    void TimerCameraGrabTimer();
    void btnClearPhotoClick();
    void Image1Click();

    QPushButton* mainMenuButton() const override { return btnMainMenu; }
    QWidget* rootPanel() const override { return Panel_frm217; }

private:
    void buildControls();
    void buildTemplates(QVBoxLayout* layout);
    void buildCommandBar(QVBoxLayout* layout);
    void connectHandlers();
    TemplateTab* activeTab() const;

    // Reset's blocks.
    void resetIssueBlock();
    void resetStickyCardsBlock();
    void forgetPreviousLogin();
    void prefillFromLastPunch();
    void showPrefillCaption();

    // Command bar.
    void showAddCaption();
    void updateAddButton();
    void addOrAct(TemplateTab* active);
    void setAddCaption(const QString& caption);
    void showClearPhoto();
    RecordContext recordContext() const;

    // Photo.
    void takePicture(const QImage& picture);
    void clearPhoto();
    void preview(const PictureBox* box);

    ModuleServices& services_;
    Session& session_;
    IpmLocation location_;

    QFrame* Panel_frm217 = nullptr;
    QLabel* lblTitle = nullptr;
    LocationBar* PanelLocation = nullptr;
    QFrame* PanelTemplates = nullptr;
    QTabWidget* TabControlTemplates = nullptr;
    ToDoTab* Template00 = nullptr;
    IssueTab* Template01 = nullptr;
    StickyCardsTab* Template02 = nullptr;
    ScoutingTab* Template03 = nullptr;
    NotesTab* Template04 = nullptr;
    NotesTab* Template05 = nullptr;
    NotesTab* Template06 = nullptr;
    HistoryTab* TabItem1 = nullptr;
    HeatMapTab* TabHeatMap = nullptr;

    QFrame* Panel6 = nullptr;
    ElidedButton* btnAddIPMRecord = nullptr;
    QPushButton* btnResetIPMRecord = nullptr;
    QPushButton* btnCamera = nullptr;
    QPushButton* btnClearPhoto = nullptr;
    QPushButton* btnKeyboard = nullptr;
    QPushButton* btnMainMenu = nullptr;
    PictureBox* Image1 = nullptr;  // the full-screen preview
    CameraWatch* camera_ = nullptr;

    RowSet CDS_IPM_LOOKUPS;
    RowSet CDS_LastPunch;
    RecordWriter writer_;
    // Saves that stopped half way, by template, until pressed again or reset.
    std::map<TemplateTab*, RecordSave> pending_;
    // The window runs from the save's end: a finger's second tap half a second
    // after the first still falls in it after a quick save.
    OneTap addTap_{nullptr, std::chrono::milliseconds(600)};
    QDateTime prefillLogin_;  // the login whose punch the master state holds
};
