/*
 * Builds a fixed grid of buttons once, then fills it from the server's menu rows and turns a click
 * into the opening of a module. btnTitle7Click clears the grid, joins the login's session and has
 * fillGrid write captions and tags. A button's tag is its module number, which btn11Click hands to
 * the launcher or, for the refresh number, answers by fetching the menu again. setModules must run
 * before the menu is filled or shown, because those steps use the launcher. Logging out ends the
 * session before the screen goes back to the login.
 */
#include "menu/main_menu.h"

#include "app/controls.h"
#include "app/message_dialog.h"
#include "app/session.h"
#include "app/shell.h"
#include "app/style.h"
#include "app/tag.h"
#include "base/build_settings.h"
#include "base/launch_options.h"
#include "base/platform.h"
#include "login/login_access.h"
#include "login/login_settings.h"
#include "login/login_timeouts.h"
#include "menu/menu_button.h"
#include "menu/menu_layout.h"
#include "menu/module_launcher.h"
#include "remote/providers.h"
#include "remote/remote_error.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One character per button row, so the tenth button of column 1 is btn1a. buildControls indexes it
// by row, so it needs at least kButtonsPerColumn characters.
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

// The events are processed at once because the opening that follows holds up the event loop, and
// the new text would be painted too late.
void showStep(QPushButton* button, const QString& text) {
    button->setText(text);
    QCoreApplication::processEvents();
}

constexpr int kRefreshMenu = 999;  // the menu's own module: it retrieves the menu again

// A registered module shows the registry's caption, not the server's; the server's name serves
// only for a number the registry does not know.
QString moduleCaption(const ModuleRegistry& registry, int clientModule, const QString& name) {
    if (clientModule == 0) return QStringLiteral("Ulmira Tablet");
    if (clientModule == kRefreshMenu) return QStringLiteral("Refresh Menu");
    const ModuleDescriptor* module = registry.find(clientModule);
    return module ? module->caption : name;
}

}  // namespace

TfrmMain::TfrmMain(Shell& shell, Session& session, LoginAccess& login, const LoginSettings& settings,
                   LoginTimeouts& timeouts, RemoteConnection& connection)
    : SQLConnection1(connection),
      shell_(shell),
      session_(session),
      login_(login),
      settings_(settings),
      timeouts_(timeouts) {
    setObjectName(QStringLiteral("frmMain"));
    resize(1024, 768);
    buildControls();
    installEventFilter(this);
    // An expired session is renewed as the user of the current login.
    SQLConnection1.setRenewal([this] {
        // The user and the password are read when the renewal runs, not when it is set up, so it
        // follows a later login. An answer other than the exact text "Passed." counts as a
        // refusal.
        TServerMethods1Client renewal(SQLConnection1);
        return renewal.ULMIRA_AuthenticationTest(session_.TargetDatabase, session_.Username, login_.typedPassword(),
                                                 build_settings::value("ULMIRA_MENU_CLIENT_ADDRESS")) ==
               QLatin1String("Passed.");
    });
}

// The launcher's slots refer to the registry's descriptors, so the registry must outlive them.
void TfrmMain::setModules(const ModuleRegistry& registry) {
    modules_ = std::make_unique<ModuleLauncher>(*this, shell_, session_, registry);
}

ModuleScreen* TfrmMain::moduleScreen(int number) const { return modules_ ? modules_->screen(number) : nullptr; }

// Defined here, where ModuleLauncher is a complete type, as the unique_ptr to it requires.
TfrmMain::~TfrmMain() = default;

// The grid has its full size from the start, 7 columns of 12 buttons. Later fills rename, tag,
// show and hide these same buttons, so the stored pointers stay valid.
void TfrmMain::buildControls() {
    Panel_frmMain = makePanel(this, QStringLiteral("Panel_frmMain"), QStringLiteral("Panel2Style1"));
    Panel_frmMain->installEventFilter(this);

    for (int g = 0; g < kColumns; ++g) {
        QFrame* panel =
            makePanel(Panel_frmMain, QStringLiteral("Panel%1").arg(g + 1), QStringLiteral("Pnlshadowstyle1"));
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
            // All module buttons share one handler. It gets the button and reads the module from
            // its tag, which can change with each fill.
            connect(button, &QPushButton::clicked, this, [this, button] { btn11Click(button); });
            column->addWidget(button);
            moduleButtons[g][b] = button;
        }
        // The stretch keeps the module buttons at the top; in the last column it also pushes
        // Settings and Logout to the foot.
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

// With the button disabled, btnLogoutClick still goes on at an escape count of 3, so a way out
// remains.
void TfrmMain::disableLogout() {
    btnLogout->setEnabled(false);
    btnLogout->hide();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Panel_frmMain && event->type() == QEvent::Resize) Panel_frmMainResize();
    return QWidget::eventFilter(watched, event);
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

// isVisibleTo tells whether a column would show if the panel did, so the count holds while the
// menu's host is hidden; isVisible would give 0 then.
int TfrmMain::visibleColumns() const {
    int visible = 0;
    for (const QFrame* panel : Panels) visible += panel->isVisibleTo(Panel_frmMain) ? 1 : 0;
    return visible;
}

// The width comes from the whole window, the height from the smaller of window and panel. With a
// window 768 high and a panel of 740, the columns start at 10 and are 720 high.
void TfrmMain::Panel_frmMainResize() {
    const QSize window = shell_.windowSize();
    // A line at the foot of the host (what waits to be sent) takes its height from the menu's.
    const int height = std::min(window.height(), Panel_frmMain->height());
    if (const auto columns = windowMenuColumns(window.width(), height, visibleColumns())) {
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

// Leaves the module buttons hidden with tag 0 and just the last column shown, titled About Ulmira.
// fillGrid relies on this, since it touches only the cells it has rows for.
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

// Serves the first fetch and Refresh Menu alike, so it must work on a menu already filled. The
// connection is closed before it takes over the login's target and session, and the client is made
// anew before the menu is asked for.
void TfrmMain::btnTitle7Click() {
    restartInactivityCount();
    Panel_frmMain->setUpdatesEnabled(false);
    // Turns painting back on however the function is left, by an exception too; otherwise a failed
    // fetch would leave the panel frozen. Until then the clearing and refilling stay unseen.
    struct EndBatch {
        QWidget* panel;
        ~EndBatch() {
            panel->setUpdatesEnabled(true);
            panel->update();
        }
    } endBatch{Panel_frmMain};

    resetGrid();
    SQLConnection1.close();
    SQLConnection1.copyTargetFrom(login_.loginConnection());
    // The login's session is already authenticated for this user and database:
    // a second argon2id check of the password would only double the wait.
    SQLConnection1.openShared(login_.loginConnection());
    aClient = std::make_unique<TServerMethods1Client>(SQLConnection1);
    OpenProvider(ClientDataSet1, QStringLiteral("DSP_0003_GetMenu"),
                 {ProviderParam::String(QStringLiteral("USERNAME"), session_.Username)});
    if (ClientDataSet1.Active()) fillGrid();
    Panel_frmMainResize();  // the shown columns may differ from those of the last size change
}

// A single pass in the order of the rows. A name that differs from the row before opens a new
// column, so the rows of a group must arrive together: groups A, A, B, A would take three columns.
void TfrmMain::fillGrid() {
    ClientDataSet1.First();
    // An empty menu gives user number 0, as there is no row to read EMPLOYEE from.
    session_.UserID = ClientDataSet1.IsEmpty() ? 0 : ClientDataSet1.AsInteger("EMPLOYEE");
    // Groups fill the columns from the left; the information group always
    // takes the last column. Rows before the first group, and groups and
    // rows beyond the grid, are not shown.
    QString group = QStringLiteral("Undefined");
    int column = -1;     // of the current group
    int nextColumn = 0;  // where the next group opens
    int row = 0;         // within the current group
    for (; !ClientDataSet1.Eof(); ClientDataSet1.Next()) {
        const QString name = ClientDataSet1.AsString("MNAME").trimmed();
        if (name != group) {
            group = name;
            if (group == QLatin1String("System Information") || group == QLatin1String("About"))
                nextColumn = kColumns - 1;
            // Groups Sales, Stock and About land in columns 0, 1 and 6. nextColumn is then 7, so
            // an ordinary group after About falls outside the grid.
            column = nextColumn++;
            row = 0;
            if (column < kColumns) {
                btnTitles[column]->setText(group);
                btnTitles[column]->show();
                btnTitles[column]->setEnabled(true);
                Panels[column]->show();
            }
        }
        const int clientModule = ClientDataSet1.AsInteger("CLIENTMODULE");
        const ModuleRegistry& registry = modules_->registry();
        // Tag 0 marks a row that shows but cannot be opened. If 12 is registered and 40 is not,
        // the numbers 12, 40 and 999 give the tags 12, 0 and 999.
        const int tag = registry.find(clientModule) || clientModule == kRefreshMenu ? clientModule : 0;
        // Rows 0 to 11 fit; a thirteenth row of the group is passed over.
        if (column >= 0 && column < kColumns && row < kButtonsPerColumn) {
            QPushButton* button = moduleButtons[column][row];
            button->setText(moduleCaption(registry, clientModule, ClientDataSet1.AsString("NAME").trimmed()));
            button->show();
            lightButton(button, tag > 0);
            setTag(button, tag);
        }
        ++row;
    }
}

// Takes a module button or, from FormShow, a title that was given a tag. A tag of 0 or less means
// there is nothing to open.
void TfrmMain::btn11Click(QObject* sender) {
    auto* button = qobject_cast<QPushButton*>(sender);
    if (!button || tagOf(button) <= 0) return;
    // The caption comes back however the opening ends, a failed call included.
    struct RestoreCaption {
        QPushButton* button;
        QString caption;
        ~RestoreCaption() { button->setText(caption); }
    } restore{button, button->text()};
    const QString& caption = restore.caption;
    showStep(button, QStringLiteral("Loading..."));
    const int module = tagOf(button);
    if (module == kRefreshMenu) {
        btnTitle7Click();
    } else if (modules_->registry().find(module)) {
        modules_->open(module, button, caption);
    } else {
        ShowMessageDialog(QStringLiteral("Module Not Availalable"),
                          QStringLiteral("The ") + caption +
                              QStringLiteral(" module is not available in this version of Ulmira.  Please contact "
                                             "Fennorak or your local support person if you feel having this module "
                                             "available in the Ulmira App would be useful to you, and we will add it "
                                             "to the list of development priorities."),
                          false);
    }
}

void TfrmMain::restartInactivityCount() { timeouts_.restartInactivityCount(); }

// Needs aClient, which btnTitle7Click creates. An ended session is thrown on unchanged for the
// caller to handle; another standard exception becomes a question, and unless the answer is Cancel
// the caller simply carries on.
void TfrmMain::logAccess(int module, const QString& action, int processTime, const remote::WriteKey& key) {
    try {
        aClient->ULMIRA_LogAccess(session_.Username, module, action, QStringLiteral("UT/") + login_.versionText(),
                                  processTime, key);
    } catch (const std::exception& error) {
        // An ended session goes back to the login rather than asking to go on.
        if (const auto* remote = dynamic_cast<const RemoteError*>(&error);
            remote && remote->kind() == RemoteError::Kind::SessionEnded)
            throw;
        if (ShowMessageDialog(QStringLiteral("Connection Error"),
                              QStringLiteral("An error was encoutnered after logging into the ") +
                                  session_.LoginDatabase + QStringLiteral(" database.\n\n") +
                                  QString::fromUtf8(error.what()) +
                                  QStringLiteral("\n\nWould you like to continue?")) == ModalResult::Cancel) {
            platform::terminateNow();
        }
    }
}

// Opens the first module, in registry order, that has a name given with AUTOLOGIN= in the launch
// options, and then leaves the menu host as it is.
void TfrmMain::FormShow() {
    const QString options = settings_.launchOptions();
    QPushButton* title = btnTitles[0];
    // The first column's title stands in for a clicked button: btn11Click accepts it because it
    // now has a tag, and shows the progress on it.
    const auto launch = [&](int module, const QString& text) {
        setTag(title, module);
        title->setText(text);
        btn11Click(title);
        QCoreApplication::processEvents();
    };
    for (const ModuleDescriptor& module : modules_->registry().modules()) {
        for (const QString& name : module.autoLoginNames) {
            if (HasLaunchOption(options, QStringLiteral("AUTOLOGIN=") + name)) {
                launch(module.number, module.caption);
                return;
            }
        }
    }
    // An unknown module name: the menu rather than an empty window.
    shell_.menuHost()->show();
}

// Also reached through escapePressed. An enabled button logs out at once, a disabled one only at
// an escape count of 3.
void TfrmMain::btnLogoutClick() {
    if (!btnLogout->isEnabled() && shell_.escapeCount() != 3) return;
    // The user is gone: his tokens must not go on working on this tablet.
    SQLConnection1.end();
    login_.endSession();
    returnToLogin();
}

void TfrmMain::returnToLogin() {
    timeouts_.resumeLoginCountdown();
    if (session_.Debug) shell_.setCaption({}, {});
    shell_.resetEscapeCount();
    shell_.setDefaultButton(login_.loginButton());
    shell_.switchScreen(shell_.menuHost(), shell_.loginHost(), login_.passwordBox());
    for (QFrame* other : shell_.hosts()) {
        if (other != shell_.loginHost()) other->hide();  // a module, even one left open
    }
    // Sent last, so that receivers find the screens already switched.
    emit returnedToLogin();
}
