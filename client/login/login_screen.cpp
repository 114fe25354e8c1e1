/*
 * Builds the login form and drives a login from the click to the main menu. Loaded settings fill
 * the form through showSettings, and the chosen database puts its login and target codes into the
 * shared session, where the later steps read them. A click then runs fixed steps: check the
 * inputs, open SQLC1 to one of two servers, authenticate, write the access record and hand over to
 * the menu. A step that fails explains itself through askAgain and ends the attempt, so a retry is
 * a new click. Captions shown on the way pump events, which is why a flag blocks a second login
 * meanwhile.
 */
#include "login/login_screen.h"

#include "app/controls.h"
#include "app/desktop.h"
#include "app/message_dialog.h"
#include "app/session.h"
#include "app/shell.h"
#include "app/style.h"
#include "app/ui_helpers.h"
#include "base/build_settings.h"
#include "base/launch_options.h"
#include "base/platform.h"
#include "login/customer_configuration.h"
#include "login/login_flow.h"
#include "login/login_settings.h"
#include "login/login_timeouts.h"
#include "login/main_menu_access.h"
#include "login/version/version_check.h"
#include "remote/my_ip.h"
#include "remote/remote_error.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTwoBreaks = QStringLiteral("\n\n");
constexpr int kCaptionPixels = 15;
constexpr int kSmallestCaptionPixels = 10;

// A long database code or step caption gets a smaller font rather than being
// cut at both ends.
void setFittedCaption(QPushButton* button, const QString& caption) {
    button->setText(caption);
    // Without this the font may still be the one from before the style sheet was applied, and the
    // measuring below would use the wrong typeface.
    button->ensurePolished();
    QFont font = button->font();
    int pixels = kCaptionPixels;
    const int room = button->width() - 8;
    // Sizes 15 down to 11 are measured and the first that fits is taken. If none fits, the loop
    // ends at 10 without measuring, so a very long caption can still be cut.
    for (; pixels > kSmallestCaptionPixels; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(caption) <= room) break;
    }
    // This replaces the button's own style sheet as a whole, so any other rule set directly on the
    // button is lost at the next caption.
    button->setStyleSheet(QStringLiteral("padding: 0px; font-size: %1px;").arg(pixels));
}

// Ends a guarded flag's span however the flow leaves, an exception included.
class Busy {
public:
    explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
    ~Busy() { flag_ = false; }

private:
    // Held by reference, so the flag must outlive this object.
    bool& flag_;
};

}  // namespace

TfrmLogin::TfrmLogin(Shell& shell, Session& session, LoginSettings& settings, LoginTimeouts& timeouts)
    : shell_(shell), session_(session), settings_(settings), timeouts_(timeouts) {
    setObjectName(QStringLiteral("frmLogin"));
    resize(1024, 768);
    // The controls must exist before settings or countdown signals arrive, since their slots use
    // them without a null check.
    buildControls();
    // The parameters are stored on SQLC1 before its first open; setTransport and connectToServers
    // later add the protocol, credentials, host and port.
    SQLC1.setParam(QLatin1String(RemoteConnection::ConnectTimeout), QStringLiteral("2500"));
    SQLC1.setParam(QLatin1String(RemoteConnection::CommunicationTimeout), QStringLiteral("2500"));
    SQLC1.setParam(QLatin1String(RemoteConnection::CommunicationIPVersion), QStringLiteral("IP_IPv4"));
}

TfrmLogin::~TfrmLogin() = default;

QWidget* TfrmLogin::rootPanel() const { return Panel_frmLogin; }

void TfrmLogin::buildControls() {
    Panel_frmLogin = makePanel(this, QStringLiteral("Panel_frmLogin"), QStringLiteral("pnlshadowstyle2"));
    // The exit panel is in no layout, so the filter has to watch for size changes and move it.
    Panel_frmLogin->installEventFilter(this);
    auto* centre = new QGridLayout(Panel_frmLogin);

    pnlShadow = makePanel(Panel_frmLogin, QStringLiteral("pnlShadow"), QStringLiteral("pnlshadowstyle1"));
    // The fixed sizes add up: 200 for the picture, 10 spacing, 220 for the form and 5 margin on
    // both sides make 440 of 450. Downwards, 300 + 10 + 100 + 10 make 420 of 430. Change one and
    // the others need checking.
    pnlShadow->setFixedSize(450, 430);
    centre->addWidget(pnlShadow, 0, 0, Qt::AlignCenter);

    auto* shadowLayout = new QGridLayout(pnlShadow);
    shadowLayout->setContentsMargins(5, 5, 5, 5);
    shadowLayout->setSpacing(10);

    LoginImage = new QLabel(pnlShadow);
    LoginImage->setObjectName(QStringLiteral("LoginImage"));
    LoginImage->setFixedSize(200, 300);
    // Mouse events pass through the picture to the panel behind it.
    LoginImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    shadowLayout->addWidget(LoginImage, 0, 0);

    pnlLogin = makePanel(pnlShadow, QStringLiteral("pnlLogin"), QStringLiteral("Pnlshadowstyle1"));
    pnlLogin->setFixedSize(220, 300);
    shadowLayout->addWidget(pnlLogin, 0, 1);

    auto* form = new QVBoxLayout(pnlLogin);
    // The side margins leave 220 - 8 - 8 = 204 pixels for a row, which btnLogin (156), the spacing
    // (4) and btnSettings (44) fill exactly.
    form->setContentsMargins(8, 6, 8, 8);
    form->setSpacing(3);
    lblDatabase = new QLabel(QStringLiteral("Database"), pnlLogin);
    lblDatabase->setObjectName(QStringLiteral("lblDatabase"));
    lblDatabase->setStyleSheet(QStringLiteral("font-size: 21px; color: lightseagreen;"));
    ComboDatabase = new QComboBox(pnlLogin);
    ComboDatabase->setObjectName(QStringLiteral("ComboDatabase"));
    ComboDatabase->setMaxVisibleItems(25);
    style::setStyleLookup(ComboDatabase, QStringLiteral("IPMGreenhouseStyle1"));
    lblUsername = new QLabel(QStringLiteral("Username"), pnlLogin);
    lblUsername->setObjectName(QStringLiteral("lblUsername"));
    edtUsername = new QLineEdit(pnlLogin);
    edtUsername->setObjectName(QStringLiteral("edtUsername"));
    edtUsername->setMaxLength(32);
    lblPassword = new QLabel(QStringLiteral("Password"), pnlLogin);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    lblCAPS = new QLabel(QStringLiteral("CAPSLOCK"), pnlLogin);
    lblCAPS->setObjectName(QStringLiteral("lblCAPS"));
    lblCAPS->setAlignment(Qt::AlignCenter);
    style::setStyleLookup(lblCAPS, QStringLiteral("lblCAPSStyle1"));
    auto* passwordLabels = new QHBoxLayout;
    passwordLabels->addWidget(lblPassword);
    passwordLabels->addStretch();
    passwordLabels->addWidget(lblCAPS);
    edtPassword = new QLineEdit(pnlLogin);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    // The limit also cuts a longer password that showSettings puts in from the settings, just as
    // the 32 above does for the user name.
    edtPassword->setMaxLength(30);

    btnKeyboard =
        makeButton(pnlLogin, QStringLiteral("btnKeyboard"), QStringLiteral("abc"), QStringLiteral("btnDarkGreyStyle1"));
    btnKeyboard->setFixedSize(44, 34);
    btnLogin =
        makeButton(pnlLogin, QStringLiteral("btnLogin"), QStringLiteral("Login"), QStringLiteral("btnGreenStyle1"));
    // The row's width less the settings button: room for every step caption.
    btnLogin->setFixedSize(156, 46);
    // This has to follow setFixedSize, because the room for the caption is taken from the current
    // width: 156 - 8 = 148 pixels.
    setFittedCaption(btnLogin, btnLogin->text());
    btnSettings = makeButton(pnlLogin, QStringLiteral("btnSettings"), QStringLiteral("\u2699"),
                             QStringLiteral("btnDarkGreyStyle1"));
    btnSettings->setToolTip(QStringLiteral("Login settings"));
    btnSettings->setAccessibleName(QStringLiteral("Login settings"));
    btnSettings->setAccessibleDescription(QStringLiteral("Opens the login settings: defaults, servers and databases"));
    btnKeyboard->setAccessibleName(QStringLiteral("abc"));
    btnKeyboard->setAccessibleDescription(QStringLiteral("Shows the on-screen keyboard"));
    // The accessible names are taken from the visible labels, so a changed label text changes
    // both.
    ComboDatabase->setAccessibleName(lblDatabase->text());
    edtUsername->setAccessibleName(lblUsername->text());
    edtPassword->setAccessibleName(lblPassword->text());
    btnSettings->setFixedSize(44, 46);
    btnKeyboard->setStyleSheet(QStringLiteral("padding: 0px;"));
    btnSettings->setStyleSheet(QStringLiteral("padding: 0px; font-size: 20px;"));
    // The keyboard beside the box it types into; the login button gets the row below.
    auto* passwordRow = new QHBoxLayout;
    passwordRow->setSpacing(4);
    passwordRow->addWidget(edtPassword, 1);
    passwordRow->addWidget(btnKeyboard);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(btnLogin);
    buttons->addWidget(btnSettings);

    form->addWidget(lblDatabase);
    form->addWidget(ComboDatabase);
    form->addSpacing(4);
    form->addWidget(lblUsername);
    form->addWidget(edtUsername);
    form->addSpacing(4);
    form->addLayout(passwordLabels);
    form->addLayout(passwordRow);
    form->addStretch();
    form->addLayout(buttons);

    memMessages = new QPlainTextEdit(pnlShadow);
    memMessages->setObjectName(QStringLiteral("memMessages"));
    memMessages->setReadOnly(true);
    memMessages->setAccessibleName(QStringLiteral("Messages"));
    memMessages->setFixedSize(430, 100);
    memMessages->setStyleSheet(QStringLiteral("font-size: 13px;"));
    // The messages take both columns of the second row; their width of 430 equals 200 + 10 + 220
    // above.
    shadowLayout->addWidget(memMessages, 1, 0, 1, 2);

    PanelExit = makePanel(Panel_frmLogin, QStringLiteral("PanelExit"), QStringLiteral("Panel2Style1"));
    // Only the size lasts: Panel_frmLoginResize moves the panel to the right edge at the first
    // resize.
    PanelExit->setGeometry(0, 0, 100, 100);
    // A real button, so that a screen reader (and a keyboard) can press it too.
    Panel2 = new QPushButton(QStringLiteral("\u2715"), PanelExit);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAccessibleName(QStringLiteral("Exit"));
    Panel2->setAccessibleDescription(QStringLiteral("Ends Ulmira"));
    Panel2->setGeometry(20, 20, 60, 60);
    Panel2->setStyleSheet(
        QStringLiteral("min-height: 0px; padding: 0px; border: none; "
                       "font-size: 40px; color: rgba(255, 255, 255, 128); "
                       "background: rgba(255, 255, 255, 64); border-radius: 8px;"));
    Panel2->setCursor(Qt::PointingHandCursor);

    connect(btnLogin, &QPushButton::clicked, this, &TfrmLogin::btnLoginClick);
    connect(Panel2, &QPushButton::clicked, this, &TfrmLogin::Panel2Click);
    connect(btnSettings, &QPushButton::clicked, this, &TfrmLogin::btnSettingsClick);
    connect(btnKeyboard, &QPushButton::clicked, this, &TfrmLogin::btnKeyboardClick);
    // From here on a change of the index runs ComboDatabaseChange, so code that refills the box
    // has to block its signals.
    connect(ComboDatabase, &QComboBox::currentIndexChanged, this, &TfrmLogin::ComboDatabaseChange);
    // Passing this as the context object ends the connection with the screen, so the lambda cannot
    // run on destroyed controls.
    connect(&timeouts_, &LoginTimeouts::loginCountdownTicked, this, [this](int count) {
        memMessages->appendPlainText(QStringLiteral("Login timeout in %1 %2.")
                                         .arg(count)
                                         .arg(count == 1 ? QStringLiteral("minute") : QStringLiteral("minutes")));
    });
    connect(&settings_, &LoginSettings::loaded, this, &TfrmLogin::showSettings);
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event) {
    // The resize is only observed, not consumed: the base class gets the event next and the panel
    // still lays itself out.
    if (watched == Panel_frmLogin && event->type() == QEvent::Resize) Panel_frmLoginResize();
    return QWidget::eventFilter(watched, event);
}

QString TfrmLogin::GetAppVersionStr() { return platform::versionText(); }

QDateTime TfrmLogin::GetAppRevision() { return platform::executableModified(); }

void TfrmLogin::FormCreate() {
    lblCAPS->setVisible(platform::capsLockOn());
    // aVersion is used in the title and the release line below, and later in the access-log entry,
    // so this must run before a login.
    aVersion = GetAppVersionStr();
    shell_.setApplicationTitle(QStringLiteral("Ulmira   ") + aVersion);
    // Lines added before this point are lost, so ShowVersion has to come after FormCreate.
    memMessages->clear();
    memMessages->appendPlainText(QStringLiteral("Ulmira is a product of Fennorak. All rights reserved."));
    // The C locale keeps the month abbreviation English whatever the user's language is.
    memMessages->appendPlainText(
        QStringLiteral("Ulmira App %1.  Released %2.")
            .arg(aVersion, QLocale::c().toString(GetAppRevision().date(), QStringLiteral("yyyy-MMM-dd"))));
}

bool TfrmLogin::filledIn() const {
    // Blank input counts as missing, as in inputsComplete, but no notice is shown here.
    return !edtUsername->text().trimmed().isEmpty() && !edtPassword->text().trimmed().isEmpty() &&
           ComboDatabase->currentIndex() >= 0 && btnLogin->isEnabled();
}

int TfrmLogin::messageLineCount() const {
    const QString text = memMessages->toPlainText();
    // An empty document still has one block, so without the test a cleared box would report one
    // line instead of 0.
    return text.isEmpty() ? 0 : memMessages->document()->blockCount();
}

void TfrmLogin::focusPassword() {
    edtPassword->setFocus();
    // The old password is selected so that typing replaces it.
    edtPassword->selectAll();
}

void TfrmLogin::showCapsLock(bool on) { lblCAPS->setVisible(on); }

// PanelExit is 100 wide, so on a 1024 wide panel it moves to x = 924, flush with the right edge.
void TfrmLogin::Panel_frmLoginResize() { PanelExit->move(Panel_frmLogin->width() - 100, 0); }

void TfrmLogin::Panel2Click() { platform::terminateNow(); }

void TfrmLogin::btnKeyboardClick() { ShowOnScreenKeyboard(); }

const RemoteConnection& TfrmLogin::loginConnection() const { return SQLC1; }

QString TfrmLogin::typedPassword() const { return edtPassword->text(); }

QWidget* TfrmLogin::passwordBox() const { return edtPassword; }

void TfrmLogin::btnSettingsClick() {
    timeouts_.armSettingsCountdown();
    emit settingsRequested();
}

void TfrmLogin::returnFromSettings() {
    // handOver clears the default button after a login, and here btnLogin gets that role again.
    shell_.setDefaultButton(btnLogin);
    shell_.switchScreen(shell_.settingsHost(), shell_.loginHost(), edtPassword);
}

// The defaults of the settings just loaded, and their database list to choose from.
void TfrmLogin::showSettings() {
    const login_settings::LoadedSettings& loaded = settings_.values();
    edtUsername->setText(loaded.username);
    edtPassword->setText(loaded.password);
    edtPassword->setPlaceholderText(settings_.passwordPlaceholder());
    {
        // clear, addItem and setCurrentIndex would each run ComboDatabaseChange on a half-filled
        // box. The single call after this block replaces them, and it also runs when the index
        // ends up where it was.
        const QSignalBlocker rebuilding(ComboDatabase);
        ComboDatabase->clear();
        int selected = -1;  // a combo box selects its first item by itself; only the default is chosen
        for (const login_settings::DatabaseEntry& entry : loaded.databases) {
            if (entry.code.trimmed().isEmpty()) continue;
            ComboDatabase->addItem(entry.description);
            // The index is counted in the box, not in the list, because entries without a code are
            // skipped. With codes "", "ABC" and "XYZ" and the default "xyz", the box holds two
            // items and index 1 is selected. If a code occurs twice, the last one is taken.
            if (entry.code.compare(loaded.database, Qt::CaseInsensitive) == 0) selected = ComboDatabase->count() - 1;
        }
        ComboDatabase->setCurrentIndex(selected);
    }
    ComboDatabaseChange();
    if (!edtPassword->text().isEmpty()) edtPassword->selectAll();
}

void TfrmLogin::ComboDatabaseChange() {
    timeouts_.restartLoginCountdown();
    const CustomerConfiguration& customer = CustomerConfiguration::shipped();
    const bool chosen = ComboDatabase->currentIndex() >= 0;
    // The box holds only descriptions, so the entry is found again by its description, trimmed and
    // without regard to case.
    const QString selected = ComboDatabase->currentText().trimmed().toUpper();
    for (const login_settings::DatabaseEntry& entry : settings_.values().databases) {
        if (!chosen) break;
        // Entries without a code are not in the box; a blank description must not match them.
        if (entry.code.trimmed().isEmpty()) continue;
        if (entry.description.trimmed().toUpper() != selected) continue;
        // The loop goes on after a match, so of several entries with the same description the last
        // one decides. With nothing chosen or no match, the session keeps the codes it had.
        session_.LoginDatabase = entry.code;
        // The login code stays what the user sees on the button and in notices; the target code is
        // what authenticate sends and what picks the picture.
        session_.TargetDatabase = customer.targetOf(session_.LoginDatabase);
        setFittedCaption(btnLogin, QStringLiteral("Login ") + session_.LoginDatabase);
        btnLogin->setEnabled(true);
    }
    // This runs even when nothing was chosen, with whatever target the session holds; a code
    // without a row gets the product's own picture.
    const LoginPicture picture = customer.pictureFor(session_.TargetDatabase);
    LoginImage->setPixmap(QPixmap(QStringLiteral(":/ulmira/login/%1.png").arg(picture.picture)));
    LoginImage->setStyleSheet(
        QStringLiteral("#LoginImage { border: %1px solid rgba(255, 255, 255, 160); border-radius: 5px; }")
            .arg(picture.borderWidth));
    LoginImage->setProperty("picture", picture.picture);
    LoginImage->setProperty("borderWidth", picture.borderWidth);
}

void TfrmLogin::showCaption(const QString& caption) {
    setFittedCaption(btnLogin, caption);
    // The caption has to be painted before the caller goes into a blocking network call. The same
    // pass also delivers clicks, so btnLoginClick can be entered again from here.
    QCoreApplication::processEvents();
}

// A failure notice: Ok returns to the screen, Cancel ends the program.
bool TfrmLogin::askAgain(const QString& title, const QString& text) {
    if (ShowMessageDialog(title, text) == ModalResult::Cancel) {
        // With a replaced terminate handler this call returns, and the false then stops the
        // caller.
        platform::terminateNow();
        return false;
    }
    return true;
}

bool TfrmLogin::btnLoginClick() {
    // A second click can arrive while captions or dialogs process events; it is dropped so that
    // two attempts never share SQLC1 and aClient.
    if (loggingIn_) return false;
    Busy busy(loggingIn_);
    return login();
}

bool TfrmLogin::login() {
    // Taken before anything else, because the access record reports the time from here, connecting
    // and authenticating included.
    const std::int64_t start = platform::monotonicMs();
    beginAttempt();
    // An incomplete form returns before pauseForLogin, so that call is made only for a real
    // attempt.
    if (!inputsComplete()) return false;
    timeouts_.pauseForLogin();
    // However the attempt ends, an exception included, the button offers the login again.
    struct RestoreCaption {
        QPushButton* button;
        QString caption;
        // Runs on success as well. The caption was fixed when the attempt began, so it names the
        // database of this attempt.
        ~RestoreCaption() { setFittedCaption(button, caption); }
    } restoreCaption{btnLogin, QStringLiteral("Login ") + session_.LoginDatabase};

    if (!connectOrExplain()) return false;
    showCaption(QStringLiteral("Authenticating..."));
    // Gathered once and used twice: authenticate sends the address and computer, logLogin the
    // whole record.
    const LoginIdentity identity = identify();
    const QString answer = authenticate(identity);
    if (const auto notice = noticeForOutcome(classifyLoginAnswer(answer), session_.LoginDatabase, answer)) {
        // The result is ignored because the attempt is over either way; after Ok the user starts
        // the next one with the button.
        askAgain(notice->title, notice->text);
        return false;
    }
    showCaption(QStringLiteral("Loading..."));
    // A failed log entry stops the login only if the user cancels; with Ok it continues without
    // the entry.
    if (!logLogin(identity, start)) return false;
    handOver();
    return true;
}

void TfrmLogin::beginAttempt() {
    // The session name is trimmed and upper-cased, while authenticate and logLogin send the text
    // as typed. It is stored before the inputs are checked, so a refused attempt changes it too.
    session_.Username = edtUsername->text().trimmed().toUpper();
    // Quotes inside the name are doubled: O'NEIL becomes 'O''NEIL'. The copy is needed because
    // replace changes the string it is called on, and Username must keep its single quote.
    session_.UsernameQ = QLatin1Char('\'') +
                         QString(session_.Username).replace(QLatin1Char('\''), QStringLiteral("''")) +
                         QLatin1Char('\'');
    session_.UserID = 9999;
    session_.Elapsed = QDateTime::currentDateTime();
}

// Database, user name and password are there; else a notice and the focus
// on what is missing.
bool TfrmLogin::inputsComplete() {
    const QString LD = session_.LoginDatabase;
    // The target code is tested rather than the box, as it is what will be sent to the server;
    // ComboDatabaseChange sets it.
    if (session_.TargetDatabase.trimmed().isEmpty()) {
        askAgain(QStringLiteral("No Database Selected"),
                 QStringLiteral("Please select a database from the list provided.  If this list is empty or does not "
                                "show the database you would like to login to, click the gear icon below to manage "
                                "the list.") +
                     kTwoBreaks + QStringLiteral("Would you like to try again?"));
        return false;
    }
    // Trimming serves only this test; the box keeps its text.
    if (edtUsername->text().trimmed().isEmpty()) {
        askAgain(QStringLiteral("No Username Specified"),
                 QStringLiteral("Please enter a username to login to the ") + LD + QStringLiteral(" database.") +
                     kTwoBreaks +
                     QStringLiteral("NOTE: Usernames are usually limited to 8 letters.  If you do not know what "
                                    "username to use, please contact your Ulmira System Administrator.") +
                     kTwoBreaks + QStringLiteral("Would you like to try again?"));
        // The focus is set after the dialog has closed, so that it ends up in the box that needs
        // input.
        edtUsername->setFocus();
        edtUsername->selectAll();
        return false;
    }
    if (edtPassword->text().trimmed().isEmpty()) {
        askAgain(QStringLiteral("No Passsword Specified"), QStringLiteral("Please enter a password to login to the ") +
                                                               LD + QStringLiteral(" database.") + kTwoBreaks +
                                                               QStringLiteral("Would you like to try again?"));
        edtPassword->setFocus();
        edtPassword->selectAll();
        return false;
    }
    return true;
}

bool TfrmLogin::connectOrExplain() {
    const QString LD = session_.LoginDatabase;
    const login_settings::LoadedSettings& settings = settings_.values();
    // Both server texts appear in the notices as the settings hold them, before any default host
    // or port is filled in.
    const QString servers = kTwoBreaks + QStringLiteral("    ") + settings.relvaneOne + QStringLiteral("\n    ") +
                            settings.relvaneTwo + kTwoBreaks;
    // A settings file whose TLS or transport password cannot be read must not
    // fall back to plain http or to the build's password.
    if (!settings.transport.problem.isEmpty()) {
        askAgain(LD + QStringLiteral(" Connection Error"),
                 settings.transport.problem + kTwoBreaks + QStringLiteral("Would you like to try again?"));
        return false;
    }
    bool untrusted = false;
    // A certificate problem at server one does not matter if server two opens, so the flag is
    // looked at only after both have failed.
    if (connectToServers(&untrusted)) return true;
    // This goes before the general notice: the flag stays set even if the other server was merely
    // unreachable.
    if (untrusted) {
        askAgain(LD + QStringLiteral(" Connection Error"),
                 QStringLiteral("The server's certificate could not be verified.") + servers +
                     QStringLiteral("Would you like to try again?"));
        return false;
    }
    askAgain(LD + QStringLiteral(" Connection Error"),
             QStringLiteral("Could not connect to either Relvane Server: ") + servers +
                 QStringLiteral("Please check that at least one Relvane Server is available and that you are "
                                "connected to the same network.") +
                 kTwoBreaks + QStringLiteral(" Would you like to try again?"));
    return false;
}

LoginIdentity TfrmLogin::identify() const {
    LoginIdentity identity;
    identity.computer = platform::computerName();
    TIPInfo info;
    // When no information comes back, the defaults stay: "Unknown" for the address and "N/A" for
    // the rest. The login goes on without it.
    if (TMyIP::GetInfo(info)) identity.take(info);
    return identity;
}

// The server's answer, or the answer an error of the call stands for.
QString TfrmLogin::authenticate(const LoginIdentity& identity) {
    // A new client for each attempt, made on the connection just opened. It is kept as a member
    // because logLogin uses it next.
    aClient = std::make_unique<TServerMethods1Client>(SQLC1);
    try {
        // The last argument joins address and computer, for example "Unknown/PC1".
        return aClient->ULMIRA_AuthenticationTest(session_.TargetDatabase, edtUsername->text(), edtPassword->text(),
                                                  identity.ip + QLatin1Char('/') + identity.computer);
    } catch (const std::exception& error) {
        // An exception becomes an ordinary answer, so login has one path for both. A message with
        // "SQL30082N" turns into "Auth Failed." and is then classified as refused credentials.
        return answerForLoginError(QString::fromUtf8(error.what()));
    }
}

// False when the user ends the program over a failed entry.
bool TfrmLogin::logLogin(const LoginIdentity& identity, std::int64_t start) {
    try {
        // Needs the client that authenticate made, so it cannot be called first. The elapsed
        // milliseconds are taken as the call is made.
        aClient->ULMIRA_LogAccess(edtUsername->text(), 2001, identity.accessRecord(), QStringLiteral("UT/") + aVersion,
                                  static_cast<int>(platform::monotonicMs() - start), remote::WriteKey::make());
    } catch (const std::exception& error) {
        const QString LD = session_.LoginDatabase;
        // Ok means continue, so it returns true and the login succeeds despite the error.
        return askAgain(LD + QStringLiteral(" Activity Log Error"),
                        QStringLiteral("An error was encoutnered after logging into the ") + LD +
                            QStringLiteral(" database.") + kTwoBreaks + QString::fromUtf8(error.what()) + kTwoBreaks +
                            QStringLiteral("Would you like to continue?"));
    }
    return true;
}

// The menu, or with "AUTOLOGIN=" the module it names, in place of the login.
void TfrmLogin::handOver() {
    const QString LD = session_.LoginDatabase;
    shell_.setCaption(LD, {});
    // Both the function and the menu it returns may be absent, so each later use of menu is
    // guarded and the screens are switched regardless.
    MainMenuAccess* menu = menu_ ? menu_() : nullptr;
    if (menu) {
        menu->logoutButton()->setText(QStringLiteral("Logout ") + LD);
        menu->settingsButton()->setText(session_.Username + QStringLiteral("\n Settings"));
        menu->btnTitle7Click();
    }
    shell_.resetEscapeCount();
    shell_.setDefaultButton(nullptr);
    // The equals sign is part of the name searched for, so a bare "AUTOLOGIN" does not take this
    // branch and the menu is shown.
    if (HasLaunchOption(settings_.launchOptions(), QStringLiteral("AUTOLOGIN="))) {
        // The menu host is not shown here; whether it is visible is checked again before the focus
        // is set.
        if (menu) menu->FormShow();
    } else {
        shell_.menuHost()->show();
    }
    shell_.loginHost()->hide();
    // An opened module has focused its own button; a hidden logout button must not take the focus.
    if (menu && shell_.menuHost()->isVisible()) menu->logoutButton()->setFocus();
}

// The settings' TLS and transport credentials, else plain http and the build's.
void TfrmLogin::setTransport() {
    // Every value is written at each attempt, empty ones included, so nothing from earlier
    // settings stays on SQLC1. User and password fall back to the build's values independently of
    // each other.
    const login_settings::TransportSettings& transport = settings_.values().transport;
    const auto set = [this](const char* name, const QString& value) { SQLC1.setParam(QLatin1String(name), value); };
    set(RemoteConnection::Protocol, transport.trust == login_settings::TransportSettings::Trust::PlainHttp
                                        ? QStringLiteral("http")
                                        : QStringLiteral("https"));
    set(RemoteConnection::CaBundle, QString::fromLatin1(transport.caCertificates));
    set(RemoteConnection::DSAuthenticationUser,
        transport.user.isEmpty() ? build_settings::value("ULMIRA_TRANSPORT_USER") : transport.user);
    set(RemoteConnection::DSAuthenticationPassword,
        transport.password.isEmpty() ? build_settings::value("ULMIRA_TRANSPORT_PASSWORD") : transport.password);
}

// Server one, else server two; an error of either open is not shown as such.
// `untrusted` tells whether a server failed its TLS verification.
bool TfrmLogin::connectToServers(bool* untrusted) {
    // A connection left open by an earlier attempt is closed before its parameters are changed.
    SQLC1.close();
    setTransport();
    const auto pointAt = [this](const ServerAddress& address) {
        SQLC1.setParam(QLatin1String(RemoteConnection::HostName), address.host);
        SQLC1.setParam(QLatin1String(RemoteConnection::Port), address.port);
    };
    // Errors are swallowed and isOpen decides the result. The flag is set but not cleared here, so
    // a certificate failure of server one survives a different failure of server two.
    const auto tryOpen = [this, untrusted] {
        try {
            SQLC1.open();
        } catch (const RemoteError& error) {
            if (error.kind() == RemoteError::Kind::Untrusted) *untrusted = true;
        } catch (const std::exception&) {
        }
        return SQLC1.isOpen();
    };
    // A blank first server means the host from the build settings, on the default port.
    pointAt(parseServerAddress(settings_.values().relvaneOne, build_settings::value("ULMIRA_DEFAULT_CENTRAL_HOST")));
    // Shown before the open, which blocks until it succeeds or fails.
    showCaption(QStringLiteral("Connecting..."));
    if (tryOpen()) return true;
    // The failed attempt is closed before the connection is pointed at the other server.
    SQLC1.close();
    // A blank second server means this computer, so the redirect is tried even when only one
    // server is configured.
    pointAt(parseServerAddress(settings_.values().relvaneTwo, QStringLiteral("127.0.0.1")));
    showCaption(QStringLiteral("Redirecting..."));
    return tryOpen();
}

void TfrmLogin::ShowVersion() {
    // The check gets the central server list the settings hold and returns one in its result,
    // which is stored back below.
    const VersionCheckResult result =
        checkVersion(GetAppVersionStr(), HasLaunchOption(settings_.launchOptions(), QStringLiteral("DEBUG")),
                     settings_.centralList());
    // The lines are appended, so they follow the product and release lines that FormCreate wrote.
    for (const QString& line : result.lines) memMessages->appendPlainText(line);
    settings_.setCentralList(result.serverList);
}
