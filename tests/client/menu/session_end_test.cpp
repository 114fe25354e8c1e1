// A session the server dropped after an idle pause is renewed by the next
// action without a word; one that cannot be renewed, or a server that is
// gone, is a plain notice and never a crash report, and the menu button that
// was pressed gets its caption back.
#include "menu_fixture.h"

#include "app/errors/error_info.h"
#include "app/errors/error_notification.h"
#include "app/master.h"
#include "menu/main_menu.h"

#include "password.h"

#include <QDir>
#include <QFrame>
#include <QPushButton>
#include <QSqlQuery>

#include <functional>

namespace {

const std::vector<MenuEntry> kMenu{{"Production", "Labour", 190}, {"Production", "IPM", 217}};

class SessionEnd : public MenuTest {
protected:
    void SetUp() override {
        grantMenu(kMenu);
        logIn();
    }
    // As the application's event handling takes an error that escapes a handler.
    static void asTheApplication(const std::function<void()>& action) {
        try {
            action();
        } catch (const std::exception& error) {
            errors::notifyError(errors::errorInfoFor(error));
        }
    }
    void expireSessions() {
        QSqlQuery(server->db()).exec(QStringLiteral("UPDATE app_session SET last_used = last_used - 86400000"));
    }
    QStringList reports() const {
        return QDir(qEnvironmentVariable("ULMIRA_REPORT_DIR")).entryList(QDir::Files);
    }
    void openModule(const char* name) {
        QPushButton* pressed = button(QString::fromLatin1(name));
        const QString caption = pressed->text();
        asTheApplication([&] { menu()->btn11Click(pressed); });
        EXPECT_EQ(pressed->text(), caption);
    }
};

TEST_F(SessionEnd, AnExpiredSessionIsRenewedByTheNextActionWithoutADialog) {
    const QStringList before = reports();
    expireSessions();
    openModule("btn11");
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.titles().join(", ").toStdString();
    EXPECT_FALSE(master->menuHost()->isVisible());
    EXPECT_EQ(reports(), before);
}

TEST_F(SessionEnd, ARenewalThatIsRefusedReturnsToTheLoginWithANotice) {
    const QStringList before = reports();
    QSqlQuery change(server->db());
    change.prepare(QStringLiteral("UPDATE app_user SET password_hash = ? WHERE username = 'SUPER'"));
    change.addBindValue(QString::fromStdString(server::hashPassword("changed", server::HashCost::Minimal)));
    ASSERT_TRUE(change.exec());
    expireSessions();
    openModule("btn12");
    ASSERT_EQ(dialogs.shown().size(), 1u) << dialogs.titles().join(", ").toStdString() << ": "
                                          << dialogs.shown().back().text.toStdString();
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Your session has ended. Please log in again."));
    EXPECT_FALSE(dialogs.shown()[0].cancelOffered);
    EXPECT_TRUE(master->loginHost()->isVisible());
    EXPECT_EQ(reports(), before);
}

TEST_F(SessionEnd, AServerThatIsGoneIsAPlainNoticeAndNoReport) {
    const QStringList before = reports();
    server.reset();
    openModule("btn11");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("The server cannot be reached. Check the network and try again."));
    EXPECT_TRUE(master->menuHost()->isVisible());
    EXPECT_EQ(reports(), before);
}

}  // namespace
