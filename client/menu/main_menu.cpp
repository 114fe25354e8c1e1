#include "menu/main_menu.h"

#include "app/controls.h"
#include "app/build_settings.h"
#include "app/launch_options.h"
#include "app/master.h"
#include "app/message_dialog.h"
#include "app/platform.h"
#include "app/style.h"
#include "app/tag.h"
#include "login/login_screen.h"
#include "login/login_settings_screen.h"
#include "login/settings/settings_file.h"
#include "login/settings/settings_store.h"
#include "menu/menu_button.h"
#include "menu/menu_layout.h"
#include "remote/providers.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmMain* frmMain = nullptr;

namespace {

constexpr char kButtonSuffixes[] = "123456789abc";

QPushButton* makeMenuButton(QWidget* parent, const QString& name, const QString& text) {
    auto* button = new MenuButton(text, parent);
    button->setObjectName(name);
    button->setFixedHeight(40);
    button->setStyleSheet(QStringLiteral("font-size: 14pt;"));
    return button;
}

void lightButton(QPushButton* button, bool live) {
    button->setEnabled(live);
    style::setStyleLookup(button, live ? QStringLiteral("btnGreenStyle1") : QStringLiteral("btnDarkGreenStyle1"));
}

void showStep(QPushButton* button, const QString& text) {
    button->setText(text);
    QCoreApplication::processEvents();
}

QString moduleCaption(int clientModule, const QString& name) {
    switch (clientModule) {
    case 0: return QStringLiteral("Ulmira Tablet");
    case 190: return QStringLiteral("Labour");
    case 217: return QStringLiteral("IPM");
    case 999: return QStringLiteral("Refresh Menu");
    default: return name;
    }
}

}  // namespace

TfrmMain::TfrmMain() {
    frmMain = this;
    setObjectName(QStringLiteral("frmMain"));
    resize(1024, 768);
    buildControls();
    installEventFilter(this);
}

TfrmMain::~TfrmMain() {
    if (frmMain == this) frmMain = nullptr;
}

void TfrmMain::buildControls() {
    Panel_frmMain = makePanel(this, QStringLiteral("Panel_frmMain"), QStringLiteral("Panel2Style1"));
    Panel_frmMain->installEventFilter(this);

    for (int g = 0; g < kColumns; ++g) {
        QFrame* panel = makePanel(Panel_frmMain, QStringLiteral("Panel%1").arg(g + 1), QStringLiteral("Pnlshadowstyle1"));
        auto* column = new QVBoxLayout(panel);
        column->setContentsMargins(5, 5, 5, 5);
        column->setSpacing(5);
        Panels[g] = panel;

        const QString titleName = g == 2 ? QStringLiteral("BtnTitle3") : QStringLiteral("btnTitle%1").arg(g + 1);
        QPushButton* title = makeMenuButton(panel, titleName, QStringLiteral("Undefined"));
        style::setStyleLookup(title, QStringLiteral("btnDarkGreyStyle1"));
        title->setAttribute(Qt::WA_TransparentForMouseEvents);  // a heading, not a control
        title->setFocusPolicy(Qt::NoFocus);
        column->addWidget(title);
        btnTitles[g] = title;

        for (int b = 0; b < kButtonsPerColumn; ++b) {
            const QString name = QStringLiteral("btn%1%2").arg(g + 1).arg(QLatin1Char(kButtonSuffixes[b]));
            QPushButton* button = makeMenuButton(panel, name, QStringLiteral("Undefined"));
            style::setStyleLookup(button, QStringLiteral("btnDarkGreenStyle1"));
            connect(button, &QPushButton::clicked, this, [this, button] { btn11Click(button); });
            column->addWidget(button);
            moduleButtons[g][b] = button;
        }
        column->addStretch();
    }

    QVBoxLayout* last = static_cast<QVBoxLayout*>(Panels[6]->layout());
    btnSettings = makeMenuButton(Panels[6], QStringLiteral("btnSettings"), QStringLiteral("Settings"));
    btnSettings->setFixedHeight(50);
    btnSettings->setEnabled(false);
    style::setStyleLookup(btnSettings, QStringLiteral("btnBlueStyle1"));
    last->addWidget(btnSettings);
    btnLogout = makeMenuButton(Panels[6], QStringLiteral("btnLogout"), QStringLiteral("Logout"));
    btnLogout->setFixedHeight(50);
    style::setStyleLookup(btnLogout, QStringLiteral("btnRedStyle1"));
    last->addWidget(btnLogout);
    connect(btnLogout, &QPushButton::clicked, this, &TfrmMain::btnLogoutClick);

    FormCreate();
}

void TfrmMain::FormCreate() { SQLConnection1.close(); }

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Panel_frmMain && event->type() == QEvent::Resize) Panel_frmMainResize();
    return QWidget::eventFilter(watched, event);
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

int TfrmMain::visibleColumns() const {
    int visible = 0;
    for (const QFrame* panel : Panels) visible += panel->isVisibleTo(Panel_frmMain) ? 1 : 0;
    return visible;
}

void TfrmMain::Panel_frmMainResize() {
    const QWidget* window = Master ? static_cast<const QWidget*>(Master) : Panel_frmMain;
    if (const auto columns = windowMenuColumns(window->width(), window->height(), visibleColumns())) {
        for (int g = 0; g < kColumns; ++g) Panels[g]->setGeometry((*columns)[g]);
    }
}

void TfrmMain::FormResize() {
    if (Panel_frmMain->parentWidget() != this) return;  // the panel lives in its host; the form is never shown
    setUpdatesEnabled(false);
    if (const auto columns = formMenuColumns(width(), Panels[6]->geometry(), visibleColumns())) {
        for (int g = 0; g < kColumns; ++g) Panels[g]->setGeometry((*columns)[g]);
    }
    setUpdatesEnabled(true);
}

void TfrmMain::resetGrid() {
    for (int g = 0; g < kColumns; ++g) {
        for (QPushButton* button : moduleButtons[g]) {
            button->setEnabled(false);
            setTag(button, 0);
            button->hide();
            button->setText(QStringLiteral("Undefined"));
        }
        QPushButton* title = btnTitles[g];
        const bool about = g == kColumns - 1;
        title->setEnabled(about);
        setTag(title, 0);
        title->setVisible(about);
        title->setText(about ? QStringLiteral("About Ulmira") : QStringLiteral("Undefined"));
        Panels[g]->setVisible(about);
    }
}

void TfrmMain::btnTitle7Click() {
    login_->restartInactivityCount();
    Panel_frmMain->setUpdatesEnabled(false);
    struct EndBatch {
        QWidget* panel;
        ~EndBatch() {
            panel->setUpdatesEnabled(true);
            panel->update();
        }
    } endBatch{Panel_frmMain};

    resetGrid();
    SQLConnection1.close();
    SQLConnection1.setParam(QLatin1String(RemoteConnection::HostName),
                            login_->SQLC1.param(QLatin1String(RemoteConnection::HostName)));
    SQLConnection1.setParam(QLatin1String(RemoteConnection::Port), login_->SQLC1.param(QLatin1String(RemoteConnection::Port)));
    SQLConnection1.open();
    aClient = std::make_unique<TServerMethods1Client>(SQLConnection1);
    aClient->ULMIRA_AuthenticationTest(Master->TargetDatabase, Master->Username, login_->edtPassword->text(),
                                       build_settings::value("ULMIRA_MENU_CLIENT_ADDRESS"));
    OpenProvider(ClientDataSet1, QStringLiteral("DSP_0003_GetMenu"), {ProviderParam::String(QStringLiteral("USERNAME"), Master->Username)});
    if (ClientDataSet1.Active()) fillGrid();
    Panel_frmMainResize();  // the shown columns may differ from those of the last size change
}

void TfrmMain::fillGrid() {
    ClientDataSet1.First();
    Master->UserID = ClientDataSet1.IsEmpty() ? 0 : ClientDataSet1.AsInteger("EMPLOYEE");
    QString group = QStringLiteral("Undefined");
    int g = 1;
    int b = 1;
    for (; !ClientDataSet1.Eof(); ClientDataSet1.Next()) {
        const QString name = ClientDataSet1.AsString("MNAME").trimmed();
        if (name != group) {
            group = name;
            if (group == QLatin1String("System Information") || group == QLatin1String("About")) g = 7;
            if (g >= 1 && g <= kColumns) {
                btnTitles[g - 1]->setText(group);
                btnTitles[g - 1]->show();
                btnTitles[g - 1]->setEnabled(true);
                Panels[g - 1]->show();
            }
            ++g;
            b = 1;
        }
        const int clientModule = ClientDataSet1.AsInteger("CLIENTMODULE");
        const int tag = clientModule == 190 || clientModule == 217 || clientModule == 999 ? clientModule : 0;
        if (g - 1 >= 1 && g - 1 <= kColumns && b >= 1 && b <= kButtonsPerColumn) {
            QPushButton* button = moduleButtons[g - 2][b - 1];
            button->setText(moduleCaption(clientModule, ClientDataSet1.AsString("NAME").trimmed()));
            button->show();
            lightButton(button, tag > 0);
            setTag(button, tag);
        }
        ++b;
    }
}

void TfrmMain::btn11Click(QObject* sender) {
    auto* button = qobject_cast<QPushButton*>(sender);
    if (!button || tagOf(button) <= 0) return;
    const QString caption = button->text();
    showStep(button, QStringLiteral("Loading..."));
    switch (tagOf(button)) {
    case 190:
        openLabour(button, caption);
        break;
    case 217:
        openIpm(caption);
        break;
    case 999:
        btnTitle7Click();
        break;
    default:
        ShowMessageDialog(QStringLiteral("Module Not Availalable"),
                          QStringLiteral("The ") + caption +
                              QStringLiteral(" module is not available in this version of Ulmira.  Please contact "
                                             "Fennorak or your local support person if you feel having this module "
                                             "available in the Ulmira App would be useful to you, and we will add it "
                                             "to the list of development priorities."),
                          false);
        break;
    }
    showStep(button, caption);
}

void TfrmMain::logOpening(int module, std::int64_t start) {
    try {
        aClient->ULMIRA_LogAccess(Master->Username, module, QStringLiteral("Open"), QStringLiteral("UT/") + login_->aVersion,
                                  static_cast<int>(platform::monotonicMs() - start));
    } catch (const std::exception& error) {
        if (ShowMessageDialog(QStringLiteral("Connection Error"),
                              QStringLiteral("An error was encoutnered after logging into the ") + Master->LoginDatabase +
                                  QStringLiteral(" database.\n\n") + QString::fromUtf8(error.what()) +
                                  QStringLiteral("\n\nWould you like to continue?")) == ModalResult::Cancel) {
            platform::terminateNow();
        }
    }
}

void TfrmMain::openLabour(QPushButton* button, const QString& caption) {
    const std::int64_t start = platform::monotonicMs();
    showStep(button, QStringLiteral("Loading...1/5"));
    LabourScreen* labour = modules_.labour();
    Master->registerScreen(Master->Master190, labour);
    Master->installScreen(Master->Master190);
    if (Master->Debug) Master->setCaption(Master->LoginDatabase, caption);
    showStep(button, QStringLiteral("Loading...2/5"));
    int filter = labour->workerFilter();
    try {
        filter = login_settings::readWorkerList(login_settings::settingsFilePath());
    } catch (...) {
        labour->showWorkerFilter(filter);
        throw;
    }
    labour->showWorkerFilter(filter);
    showStep(button, QStringLiteral("Loading...3/5"));
    labour->showRawPunchesTab();
    labour->btnReloadListsClick();
    showStep(button, QStringLiteral("Loading...4/5"));
    labour->setCalendarToday();
    showStep(button, QStringLiteral("Loading...5/5"));
    labour->DateEdit1Change();
    logOpening(2190, start);
    Master->Tag = 0;
    Master->Master190->show();
    Master->Master190->raise();
    Master->Master3->hide();
    Master->Master1->hide();
    labour->mainMenuButton()->setFocus();
}

void TfrmMain::openIpm(const QString& caption) {
    const std::int64_t start = platform::monotonicMs();
    IpmScreen* ipm = modules_.ipm();
    Master->registerScreen(Master->Master217, ipm);
    Master->installScreen(Master->Master217);
    if (Master->Debug) Master->setCaption(Master->LoginDatabase, caption);
    logOpening(2217, start);
    Master->Tag = 0;
    Master->Master217->show();
    Master->Master3->hide();
    Master->Master1->hide();
    ipm->openSequence();
    Master->Master217->raise();
    ipm->mainMenuButton()->setFocus();
}

void TfrmMain::FormShow() {
    const QString options = frmLoginSettings->edtParameters->text();
    QPushButton* title = btnTitles[0];
    const auto launch = [&](int module, const QString& text) {
        setTag(title, module);
        title->setText(text);
        btn11Click(title);
        QCoreApplication::processEvents();
    };
    if (HasLaunchOption(options, QStringLiteral("AUTOLOGIN=LABOUR")) || HasLaunchOption(options, QStringLiteral("AUTOLOGIN=LABOR"))) {
        launch(190, QStringLiteral("Labour"));
    } else if (HasLaunchOption(options, QStringLiteral("AUTOLOGIN=IPM"))) {
        launch(217, QStringLiteral("IPM"));
    } else {
        // An unknown module name: the menu rather than an empty window.
        Master->Master3->show();
    }
}

void TfrmMain::btnLogoutClick() {
    if (!btnLogout->isEnabled() && Master->Tag != 3) return;
    if (tagOf(login_->tmrLogin) >= 0) login_->restartLoginCountdown();
    if (Master->Debug) Master->setCaption();
    Master->Tag = 0;
    Master->setDefaultButton(login_->btnLogin);
    Master->switchScreen(Master->Master3, Master->Master1, login_->edtPassword);
    for (QFrame* module : {Master->Master190, Master->Master217}) module->hide();
}
