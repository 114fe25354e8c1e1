// Writes between the client and the real server through a proxy that loses
// answers: a write with its key is repeated and stored once, a request
// without one is never sent twice, an unreachable server says whether the
// write went out, and an expired session is renewed.
#include "remote/connection.h"
#include "remote/providers.h"
#include "remote/remote_error.h"
#include "remote/server_methods.h"

#include "support/proxied_server.h"

#include "sessions.h"

#include <functional>
#include <thread>

namespace {

using Fault = FaultProxy::Fault;

class LostAnswers : public ProxiedServerTest {
protected:
    void SetUp() override {
        // Registered before the base SetUp, so that the renewal is in place for whatever that does
        // with the connection. Only the answer "Passed." counts as renewed; on false the
        // connection gives up the session, as the last test shows.
        connection.setRenewal([this] { return login() == "Passed."; });
        ProxiedServerTest::SetUp();
    }
    void read() { OpenProvider(rows, "DSP_0003_GetMenu", {ProviderParam::String("USERNAME", "SUPER")}); }
    // Adds 0 or 1 for each recorded line, so a line counts once however often it holds the text.
    // Matching is by substring: "GetMenu" is enough to find the provider's path.
    int requestsTo(const std::string& part) const {
        int count = 0;
        for (const std::string& line : proxy.requests()) count += line.find(part) != std::string::npos;
        return count;
    }

    RowSet rows{connection};
};

// The two kinds of write: a command provider and the access-log method.
struct WriteKind {
    const char* name;
    const char* path;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get all
    // they need as arguments.
    void (*write)(LostAnswers& test, TServerMethods1Client& client, RowSet& rows, const QString& action,
                  const remote::WriteKey& key);
};

// The order matters: tests below pick the provider as kKinds[0] and the method as kKinds[1].
const WriteKind kKinds[] = {
    {"provider", "DSP_0002_Log/execute",
     [](LostAnswers&, TServerMethods1Client&, RowSet& rows, const QString& action, const remote::WriteKey& key) {
         ExecuteProvider(rows, "DSP_0002_Log",
                         {ProviderParam::String("USERNAME", "SUPER"), ProviderParam::Integer("MODULE", 2217),
                          ProviderParam::String("ACTION", action), ProviderParam::String("VERSION", "UT/1"),
                          ProviderParam::Integer("PROCESSTIME", 3)},
                         key);
     }},
    {"method", "ULMIRA_LogAccess",
     [](LostAnswers&, TServerMethods1Client& client, RowSet&, const QString& action, const remote::WriteKey& key) {
         client.ULMIRA_LogAccess("SUPER", 2217, action, "UT/1", 3, key);
     }},
};

struct Loss {
    const char* name;
    Fault fault;
    bool reused;  // the write goes out on a connection kept alive from a read before it
};

const Loss kLosses[] = {
    {"cutOnAFreshConnection", Fault::CutAnswer, false},
    {"cutOnAKeptConnection", Fault::CutAnswer, true},
    {"cutHalfWay", Fault::CutMidAnswer, true},
};

// The fixture is not a parameterised one itself, hence the added interface. Two kinds of write and
// three losses make six cases.
class LostWriteAnswer : public LostAnswers, public testing::WithParamInterface<std::tuple<WriteKind, Loss>> {};

TEST_P(LostWriteAnswer, IsSentAgainWithItsKeyAndStoredOnce) {
    const auto& [kind, loss] = GetParam();
    // Differs in each case, for example "lost provider cutHalfWay", so that logRows() counts the
    // rows of this case alone.
    const QString action = QStringLiteral("lost %1 %2").arg(kind.name, loss.name);
    if (loss.reused)
        read();
    else
        proxy.dropConnections();
    // Set after the read and limited to the write's path, so that the fault meets the first
    // attempt at the write. The repeat gets through: two requests are counted, yet the key keeps
    // the log at one row.
    proxy.failNext(loss.fault, kind.path);
    kind.write(*this, client, rows, action, remote::WriteKey::make());
    EXPECT_EQ(logRows(action), 1);
    EXPECT_EQ(requestsTo(kind.path), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, LostWriteAnswer, testing::Combine(testing::ValuesIn(kKinds), testing::ValuesIn(kLosses)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

TEST_F(LostAnswers, ARequestWithoutAKeyIsNeverSentTwice) {
    read();
    for (Fault fault : {Fault::CutAnswer, Fault::CutMidAnswer}) {
        // Taken anew in each round, because a round adds two requests, the lost one and the good
        // read after it. Only the difference tells whether the lost one was repeated.
        const int before = requestsTo("GetMenu");
        proxy.failNext(fault, "GetMenu");
        try {
            read();
            FAIL() << "a lost answer passed as an answer";
        } catch (const RemoteError& error) {
            EXPECT_EQ(error.kind(), RemoteError::Kind::Transport);
            EXPECT_EQ(error.write(), RemoteError::Write::None);
        }
        EXPECT_EQ(requestsTo("GetMenu"), before + 1);
        read();  // and the next call finds its way again
    }
}

TEST_F(LostAnswers, AnUnreachableServerTellsWhetherTheWriteWentOut) {
    const QString action = QStringLiteral("while unreachable");
    proxy.setRefusing(true);
    // Hands back the error by value so that its kind and write state can be checked after the
    // call. If nothing is thrown, the test is marked as failed and a placeholder of kind Usage
    // keeps the later checks running.
    const auto failure = [&](const std::function<void()>& call) -> RemoteError {
        try {
            call();
        } catch (const RemoteError& error) {
            return error;
        }
        ADD_FAILURE() << "no failure";
        return RemoteError(RemoteError::Kind::Usage, "none");
    };
    const RemoteError refusedWrite = failure([&] { kKinds[0].write(*this, client, rows, action, remote::WriteKey::make()); });
    EXPECT_EQ(refusedWrite.kind(), RemoteError::Kind::Transport);
    EXPECT_EQ(refusedWrite.write(), RemoteError::Write::NotSaved) << refusedWrite.what();
    // A read has nothing to save, so even with the server unreachable its error reports None
    // rather than NotSaved.
    EXPECT_EQ(failure([&] { read(); }).write(), RemoteError::Write::None);
    proxy.setRefusing(false);

    proxy.failNext(Fault::Stall, "DSP_0002_Log", 2);
    const RemoteError stalled = failure([&] { kKinds[0].write(*this, client, rows, action, remote::WriteKey::make()); });
    EXPECT_EQ(stalled.kind(), RemoteError::Kind::Transport);
    EXPECT_EQ(stalled.write(), RemoteError::Write::MaybeSaved);
    // The refused write above used the same provider and action. One request and one row in total
    // therefore also show that it neither reached the server nor left anything there.
    EXPECT_EQ(requestsTo("DSP_0002_Log"), 1) << "a timed-out write is left to the user, not repeated";
    EXPECT_EQ(logRows(action), 1) << "the server stored it all the same";
}

TEST_F(LostAnswers, AnExpiredSessionIsRenewedAndTheCallRepeatedWithItsKey) {
    // Idle for a day, as the server sees once it looks at the session again.
    const auto expire = [] {
        // Without a WHERE clause this ages every session by 86400000 ms, which is 24 * 60 * 60 *
        // 1000. The wait then lasts until the server looks at the stored session again instead of
        // relying on its last check.
        QSqlQuery(running->db()).exec("UPDATE app_session SET last_used = last_used - 86400000");
        std::this_thread::sleep_for(server::Sessions::kRecheck);
    };
    const std::uint64_t first = connection.sessionNumber();
    expire();
    read();
    EXPECT_TRUE(rows.Active());
    // Numbers grow with each new session, so a higher one proves that the read went through a
    // renewal and not through the old session.
    EXPECT_GT(connection.sessionNumber(), first);

    expire();
    const QString action = QStringLiteral("after renewal");
    const remote::WriteKey key = remote::WriteKey::make();
    // The first call meets the expired session and is repeated after the renewal; the second is a
    // deliberate repeat. Both carry one key, so a single row must be left.
    kKinds[1].write(*this, client, rows, action, key);
    kKinds[1].write(*this, client, rows, action, key);
    EXPECT_EQ(logRows(action), 1);

    // A login that no longer passes (the password changed meanwhile) ends the session.
    expire();
    password = "changed";
    try {
        read();
        FAIL() << "read on an expired session";
    } catch (const RemoteError& error) {
        // The renewal callback now returns false, which the caller sees as SessionEnded and a
        // closed connection, not as a transport failure worth another try.
        EXPECT_EQ(error.kind(), RemoteError::Kind::SessionEnded);
    }
    EXPECT_FALSE(connection.isOpen());
}

}  // namespace
