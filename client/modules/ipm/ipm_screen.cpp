#include "modules/ipm/ipm_screen.h"

#include "modules/ipm/history_tab.h"
#include "modules/ipm/pick_list.h"
#include "modules/ipm/picture_box.h"
#include "modules/ipm/todo_tab.h"

#include "app/session.h"
#include "app/style.h"
#include "app/tag.h"
#include "app/ui_helpers.h"
#include "modules/module_services.h"

#include <QComboBox>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

Tfrm217::Tfrm217(ModuleServices& services)
    : services_(services),
      session_(services.session()),
      CDS_IPM_LOOKUPS(services.connection()),
      CDS_LastPunch(services.connection()),
      writer_(services, [this](const QString& caption) { setAddCaption(caption); }) {
    setObjectName(QStringLiteral("frm217"));
    setWindowTitle(QStringLiteral("Ulmira IPM"));
    buildControls();
    sameTap_ = new QTimer(this);
    sameTap_->setSingleShot(true);
    sameTap_->setInterval(500);
    connect(sameTap_, &QTimer::timeout, this, &Tfrm217::updateAddButton);
    connectHandlers();
    updateAddButton();
}

Tfrm217::~Tfrm217() = default;

void Tfrm217::connectHandlers() {
    connect(btnMainMenu, &QPushButton::clicked, this, &Tfrm217::btnMainMenuClick);
    connect(btnResetIPMRecord, &QPushButton::clicked, this, &Tfrm217::btnResetIPMRecordClick);
    connect(btnAddIPMRecord, &QPushButton::clicked, this, &Tfrm217::btnAddIPMRecordClick);
    connect(btnCamera, &QPushButton::clicked, this, &Tfrm217::btnCameraClick);
    connect(btnClearPhoto, &QPushButton::clicked, this, &Tfrm217::btnClearPhotoClick);
    connect(btnKeyboard, &QPushButton::clicked, this, &Tfrm217::btnKeyboardClick);
    connect(TimerCameraGrab, &QTimer::timeout, this, &Tfrm217::TimerCameraGrabTimer);
    connect(TabControlTemplates, &QTabWidget::currentChanged, this, &Tfrm217::TabControlTemplatesChange);
    connect(TabControlTemplates->tabBar(), &QTabBar::tabBarClicked, this, &Tfrm217::tabClicked);
    connect(IPMGreenhouse, &QComboBox::currentIndexChanged, this, [this] {
        if (TabControlTemplates->currentWidget() == TabItem1) history->showGreenhouse(pick_list::value(IPMGreenhouse));
    });

    const auto sticky = [this](QComboBox* box) {
        connect(box, &QComboBox::currentIndexChanged, this, &Tfrm217::comboT2Sticky1Change);
    };
    for (QComboBox* box : comboT2Sticky) sticky(box);
    for (QComboBox* box : {ComboBox1, ComboBox2, ComboBox3}) sticky(box);
    for (int card = 0; card < 3; ++card) {
        connect(trackT2Sticky[card], &QSlider::valueChanged, this, [this, card] { stickyTrackChange(card); });
        doubleClicks_.insert(comboT2Sticky[card], [this, card] { stickyDblClick(card); });
    }
    for (QComboBox* header : {ComboBox2, ComboBox3}) doubleClicks_.insert(header, [this] { comboT2Sticky2DblClick(); });
    for (int number = 4; number <= 12; ++number) {
        auto* box = Template03->findChild<QComboBox*>(QStringLiteral("ComboBox%1").arg(number));
        sticky(box);
        doubleClicks_.insert(box, [this] { comboT2Sticky1DblClick(); });
    }
    for (int number = 1; number <= 9; ++number) {
        connect(Template03->findChild<QSlider*>(QStringLiteral("TrackBar%1").arg(number)), &QSlider::valueChanged, this,
                &Tfrm217::trackT2Sticky1Change);
    }
    for (QPushButton* nav : {T3LeftNav, T3NavRight})
        connect(nav, &QPushButton::clicked, this, &Tfrm217::btnCameraClick);

    for (QPlainTextEdit* memo : {MemoTemplate01Comments, MemoTemplate01Resolution, T2MemoComments, T2MemoResolution}) {
        doubleClicks_.insert(memo->viewport(), [memo] { memo->selectAll(); });
    }
    for (QObject* watched : doubleClicks_.keys()) watched->installEventFilter(this);

    connect(T1Image, &PictureBox::clicked, this, &Tfrm217::T1ImageClick);
    connect(T2Image, &PictureBox::clicked, this, &Tfrm217::T2ImageClick);
    connect(Image2, &PictureBox::clicked, this, &Tfrm217::T2ImageClick);
    connect(T4Image, &PictureBox::clicked, this, &Tfrm217::T4ImageClick);
    connect(T5Image, &PictureBox::clicked, this, &Tfrm217::T5ImageClick);
    connect(T6Image, &PictureBox::clicked, this, &Tfrm217::T6ImageClick);
    connect(Image1, &PictureBox::clicked, this, &Tfrm217::Image1Click);
    connect(toDo, &ToDoTab::loaded, this, [this] { updateAddButton(); });
}

bool Tfrm217::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        const auto action = doubleClicks_.find(watched);
        if (action != doubleClicks_.end()) {
            action.value()();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Tfrm217::openSequence() {
    TabControlTemplates->setCurrentWidget(Template00);
    btnAddIPMRecord->setText(QStringLiteral("Loading... Please Wait."));
    btnResetIPMRecordClick();
    btnAddIPMRecord->setText(QStringLiteral("Select To-Do Item"));
}

void Tfrm217::btnMainMenuClick() { services_.returnToMainMenu(btnMainMenu); }

void Tfrm217::btnKeyboardClick() { ShowOnScreenKeyboard(); }

void Tfrm217::TabControlTemplatesChange() {
    services_.restartInactivityCount();
    stopCameraWatch();
    updateAddButton();
}

// Only the IPM Issue and Sticky Cards templates store records; elsewhere a
// press would look like a save that never happens.
void Tfrm217::updateAddButton() {
    QWidget* active = TabControlTemplates->currentWidget();
    btnAddIPMRecord->setEnabled(!saving_ && !sameTap_->isActive() && (active == Template01 || active == Template02));
    btnResetIPMRecord->setEnabled(!saving_);
}

void Tfrm217::tabClicked(int index) {
    if (index < 0) return;
    TabControlTemplates->setCurrentIndex(index);
    QWidget* tab = TabControlTemplates->widget(index);
    const std::pair<QWidget*, void (Tfrm217::*)()> handlers[] = {
        {Template00, &Tfrm217::Template00Click}, {Template01, &Tfrm217::Template01Click},
        {Template02, &Tfrm217::Template02Click}, {Template03, &Tfrm217::Template03Click},
        {Template04, &Tfrm217::Template04Click}, {Template05, &Tfrm217::Template05Click},
        {Template06, &Tfrm217::Template06Click}, {TabItem1, &Tfrm217::TabItem1Click},
    };
    for (const auto& [widget, handler] : handlers) {
        if (widget == tab) (this->*handler)();
    }
}

void Tfrm217::showTabCaptions(const QString& addCaption, const QString& resetCaption) {
    btnAddIPMRecord->setText(addCaption);
    btnResetIPMRecord->setText(resetCaption);
}

void Tfrm217::runFirstClickReset(QWidget* tab) {
    if (tagOf(tab) != 0) return;
    setTag(tab, 1);
    btnResetIPMRecordClick();
}

void Tfrm217::showClearPhotoFor(const PictureBox* box) { btnClearPhoto->setEnabled(box->photoFlag() > 0); }

void Tfrm217::Template00Click() {
    showTabCaptions(QStringLiteral("Select To-Do Item"), QStringLiteral("Refresh"));
    runFirstClickReset(Template00);
}

void Tfrm217::Template01Click() {
    showTabCaptions(QStringLiteral("Add General IPM Issue Record"), QStringLiteral("Reset"));
    runFirstClickReset(Template01);
    showClearPhotoFor(T1Image);
}

void Tfrm217::Template02Click() {
    showTabCaptions(QStringLiteral("Add IPM Sticky Card Record (none)"), QStringLiteral("Reset"));
    runFirstClickReset(Template02);
    comboT2Sticky1Change();
    showClearPhotoFor(T2Image);
}

void Tfrm217::Template03Click() {
    showTabCaptions(QStringLiteral("Add Scouting IPM Record"), QStringLiteral("Reset"));
    runFirstClickReset(Template03);
}

void Tfrm217::Template04Click() {
    showTabCaptions(QStringLiteral("Add Mapping IPM Record"), QStringLiteral("Reset"));
    runFirstClickReset(Template04);
    showClearPhotoFor(T4Image);
}

void Tfrm217::Template05Click() {
    showTabCaptions(QStringLiteral("Add Maintenance IPM Record"), QStringLiteral("Reset"));
    runFirstClickReset(Template05);
    showClearPhotoFor(T5Image);
}

void Tfrm217::Template06Click() {
    showTabCaptions(QStringLiteral("Add Application IPM Record"), QStringLiteral("Reset"));
    runFirstClickReset(Template06);
    showClearPhotoFor(T6Image);
}

void Tfrm217::TabItem1Click() {
    showTabCaptions(QStringLiteral("Your IPM Records"), QStringLiteral("Refresh"));
    if (tagOf(TabItem1) == 0) {
        runFirstClickReset(TabItem1);
    } else {
        history->reload(session_.Username, pick_list::value(IPMGreenhouse));
    }
}

void Tfrm217::comboT2Sticky1Change() {
    const int first = comboT2Sticky[0]->currentIndex();
    const int second = comboT2Sticky[1]->currentIndex();
    const int third = comboT2Sticky[2]->currentIndex();
    if (third >= 0 && (third == first || third == second)) comboT2Sticky[2]->setCurrentIndex(-1);
    if (second >= 0 && second == first) comboT2Sticky[1]->setCurrentIndex(-1);
    int chosen = 0;
    for (QComboBox* box : comboT2Sticky) chosen += box->currentIndex() >= 0 ? 1 : 0;
    const QString count = chosen == 0   ? QStringLiteral("(none)")
                          : chosen == 1 ? QStringLiteral("(1 record)")
                                        : QStringLiteral("(%1 records)").arg(chosen);
    btnAddIPMRecord->setText(QStringLiteral("Add IPM Sticky Card Record ") + count);
}

void Tfrm217::stickyDblClick(int card) { comboT2Sticky[card]->setCurrentIndex(-1); }
void Tfrm217::comboT2Sticky1DblClick() { stickyDblClick(0); }
void Tfrm217::comboT2Sticky2DblClick() { stickyDblClick(1); }
void Tfrm217::comboT2Sticky3DblClick() { stickyDblClick(2); }

void Tfrm217::stickyTrackChange(int card) { spinT2Sticky[card]->setValue(trackT2Sticky[card]->value()); }
void Tfrm217::trackT2Sticky1Change() { stickyTrackChange(0); }
void Tfrm217::trackT2Sticky2Change() { stickyTrackChange(1); }
void Tfrm217::trackT2Sticky3Change() { stickyTrackChange(2); }
