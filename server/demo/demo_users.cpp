/*
 * Defines the demo's fixed login accounts and writes them with hashed passwords. makeRoster also
 * reads demoUsers, to give a worker the name and login of the matching user, so the two must agree
 * on employee numbers.
 */
#include "demo/demo_users.h"

#include "demo/demo_workforce.h"

#include <sodium.h>

namespace {

QString hashPassword(const QString& password) {
    const QByteArray utf8 = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    // The result is a terminated string that carries its own random salt and cost settings, so the
    // same password hashes differently on each run.
    if (crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw DemoError(QStringLiteral("Cannot hash a demo password (out of memory)."));
    return QString::fromLatin1(hash);
}

}  // namespace

std::vector<DemoUser> demoUsers() {
    return {
        {QStringLiteral("SUPER"), QStringLiteral("super-demo"), kSupervisorEmployee, QStringLiteral("Ruth"),
         QStringLiteral("Halvorsen"),
         QStringLiteral("supervisor: Labour, IPM and Refresh Menu; sees teams 1, 2 and 3")},
        {QStringLiteral("SCOUT"), QStringLiteral("scout-demo"), demo_worker::Scout, QStringLiteral("Kofi"),
         QStringLiteral("Brandt"), QStringLiteral("scout: IPM only; worker 1045 of team 4")},
    };
}

void writeUsers(DemoContext& context) {
    // Must come before any hashing. A positive result only means that the library was already
    // initialised.
    if (sodium_init() < 0) throw DemoError(QStringLiteral("Cannot initialise libsodium."));
    TableWriter accounts(context.db, QStringLiteral("app_user"), {"username", "password_hash"});
    TableWriter employees(context.db, QStringLiteral("employee"),
                          {"employee", "first_name", "last_name", "login_account"});
    for (const DemoUser& user : demoUsers()) {
        accounts.add({user.username, hashPassword(user.password)});
        // Users in the roster's number range get their employee row from writeWorkforce; adding
        // one here would duplicate it.
        const bool onRoster = user.employee >= demo_worker::First && user.employee <= demo_worker::Last;
        if (!onRoster) employees.add({user.employee, user.firstName, user.lastName, user.username});
    }
}
