/*
 * Builds the plant the tests run against: a server with a database of its own, on SQLite or
 * PostgreSQL, and signed-in sessions to talk to it. SQLite plants use the database the running
 * server brings along. PostgreSQL plants share one cluster, started when first needed, where each
 * gets a new database with its schema before its server starts. Tests fill the database directly
 * through the plant, and read and write through IpmSession as a client would.
 */
#include "ipm_plant.h"

#include "password.h"
#include "postgres_server.h"

#include "schema/schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>
#include <stdexcept>

namespace server_test {
namespace {

// Names the database in the server's settings and at sign-in, and also tells the destructor that
// the plant opened a connection of its own.
constexpr const char* kPostgresCode = "PLANTPG";

// One cluster for the whole run; each plant gets a database of its own.
class PostgresCluster : public testing::Environment {
public:
    static PostgresServer* get(std::string* why) {
        static PostgresCluster* environment = [] {
            // GoogleTest takes ownership of a registered environment, so it is not deleted here.
            auto* made = new PostgresCluster;
            testing::AddGlobalTestEnvironment(made);
            return made;
        }();
        // Tried once per run: a failure leaves its reason in why_, and later plants get that
        // reason at once without another attempt.
        if (!environment->server_ && environment->why_.empty()) environment->launch();
        *why = environment->why_;
        return environment->server_.get();
    }
    void TearDown() override { server_.reset(); }

private:
    void launch() {
        if (PostgresServer::programFolder().isEmpty())
            why_ = "no PostgreSQL server programs installed";
        else if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            why_ = "no Qt PostgreSQL driver";
        if (!why_.empty()) return;
        auto server = std::make_unique<PostgresServer>();
        QString error;
        if (!server->start(&error)) {
            why_ = "PostgreSQL did not start: " + error.toStdString();
            return;
        }
        // Kept only after it has started, so get() never hands out a server that failed to start.
        server_ = std::move(server);
    }

    std::unique_ptr<PostgresServer> server_;
    std::string why_;
};

void openPostgres(QSqlDatabase& db, int port, const QString& database) {
    db.setHostName(QStringLiteral("127.0.0.1"));
    db.setPort(port);
    db.setUserName(QStringLiteral("postgres"));
    db.setDatabaseName(database);
    if (!db.open()) throw std::runtime_error(db.lastError().text().toStdString());
}

}  // namespace

std::string engineName(const testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::Sqlite ? "SQLite" : "PostgreSQL";
}

// Returns null, with the reason in why, when PostgreSQL cannot be used here, so the caller can
// tell that from a real failure. Errors after the cluster is up, such as a database that cannot be
// created, are thrown.
std::unique_ptr<IpmPlant> IpmPlant::start(Engine engine, std::string* why) {
    static std::atomic<int> plants{0};
    std::unique_ptr<IpmPlant> plant(new IpmPlant);
    // Qt finds connections by name, and opening a second one under a name in use would replace the
    // first, so each plant counts up.
    plant->connectionName_ = QStringLiteral("ipm-plant-%1").arg(plants++);
    if (engine == Engine::Sqlite) {
        plant->server_ = std::make_unique<RunningServer>();
        plant->db_ = plant->server_->db();
        plant->database_ = kDatabase;
        return plant;
    }
    PostgresServer* cluster = PostgresCluster::get(why);
    if (!cluster) return nullptr;
    // Read after the count went up: the first plant has connection ipm-plant-0 and database
    // plant1.
    const QString database = QStringLiteral("plant%1").arg(plants.load());
    {
        // A new database can only be created from a connection to an existing one. The block ends
        // the life of admin and its query before the connection is removed, since Qt warns about
        // removing one that is still in use.
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), plant->connectionName_ + "-admin");
        openPostgres(admin, cluster->port(), QStringLiteral("postgres"));
        QSqlQuery create(admin);  // not a statement PostgreSQL prepares
        if (!create.exec(QStringLiteral("CREATE DATABASE %1").arg(database)))
            throw std::runtime_error(create.lastError().text().toStdString());
        admin.close();
    }
    QSqlDatabase::removeDatabase(plant->connectionName_ + "-admin");
    plant->db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), plant->connectionName_);
    openPostgres(plant->db_, cluster->port(), database);
    QString error;
    // The tables must exist before the server opens this database and before a test seeds it.
    if (!ensureSchema(plant->db_, &error)) throw std::runtime_error(error.toStdString());
    const QString location =
        QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=postgres").arg(cluster->port()).arg(database);
    plant->server_ = std::make_unique<RunningServer>(server::ProviderRegistry{}, [&](server::Config& config) {
        config.databases.push_back({QString::fromLatin1(kPostgresCode), QStringLiteral("QPSQL"), location});
    });
    plant->database_ = kPostgresCode;
    return plant;
}

IpmPlant::~IpmPlant() {
    const bool own = database_ == kPostgresCode;
    if (own) db_.close();
    // Lets go of the handle first: Qt wants no copy left when a connection is removed, and on
    // SQLite the connection came from the server that is destroyed last.
    db_ = QSqlDatabase();
    if (own) QSqlDatabase::removeDatabase(connectionName_);
    server_.reset();
}

void IpmPlant::exec(const QString& statement, const QVariantList& values) { server_test::exec(db_, statement, values); }

QVariantList IpmPlant::row(const QString& statement, const QVariantList& values) {
    return server_test::firstRow(db_, statement, values);
}

// Gives -1 when there is no row at all, which a test can tell from a count of 0.
int IpmPlant::count(const QString& statement, const QVariantList& values) {
    const QVariantList cells = row(statement, values);
    return cells.isEmpty() ? -1 : cells.first().toInt();
}

// The account is stored in capitals while the login account keeps its spelling: addUser("other",
// 43) gives user OTHER and employee Other Tester with login other.
void IpmPlant::addUser(const QString& name, int employee, const QString& loginAccount) {
    exec(QStringLiteral("INSERT INTO app_user (username, password_hash) VALUES (?, ?)"),
         {name.toUpper(), QString::fromStdString(server::hashPassword(kIpmPassword, server::HashCost::Minimal))});
    // Without an employee number the user can sign in but has no employee behind the name.
    if (employee != 0)
        exec(QStringLiteral("INSERT INTO employee (employee, first_name, last_name, login_account) "
                            "VALUES (?, ?, ?, ?)"),
             {employee, name.left(1).toUpper() + name.mid(1).toLower(), QStringLiteral("Tester"),
              loginAccount.isEmpty() ? name : loginAccount});
}

IpmSession::IpmSession(IpmPlant& plant, const std::string& user) : client_(plant.port()) {
    client_.openSession();
    const std::string passed = client_.authenticate(plant.database(), user, kIpmPassword);
    // Thrown, because a test cannot go on with a session that is not signed in, and the message
    // shows what the server answered.
    if (passed != "Passed.") throw std::runtime_error("authentication of " + user + ": " + passed);
}

Answer IpmSession::open(const std::string& provider, const std::vector<wire::Param>& params) {
    return client_.provider(provider, "open", params);
}

// A status other than 200 marks the test as failed but does not stop it. The caller gets a table
// without columns or rows, so it must check the row count before it reads a cell.
wire::Rows IpmSession::rows(const std::string& provider, const std::vector<wire::Param>& params) {
    const Answer answer = open(provider, params);
    EXPECT_EQ(answer.status, 200) << provider << ": " << answer.error();
    return answer.status == 200 ? wire::Rows::decode(answer.body) : wire::Rows::decode(R"({"columns":[],"rows":[]})");
}

Answer IpmSession::execute(const std::string& provider, const std::vector<wire::Param>& params) {
    return client_.provider(provider, "execute", params);
}

// Turns each cell into text by its column type so that whole rows can be compared and printed.
// Null is tested first, because a null cell has no value to read, and becomes the word null.
std::vector<std::string> rowTexts(const wire::Rows& rows, std::size_t row) {
    std::vector<std::string> cells;
    for (std::size_t c = 0; c < rows.columns().size(); ++c) {
        if (rows.isNull(row, c))
            cells.push_back("null");
        else if (rows.columns()[c].type == wire::Type::Integer)
            cells.push_back(std::to_string(rows.integer(row, c)));
        else if (rows.columns()[c].type == wire::Type::Float)
            cells.push_back(QString::number(rows.real(row, c)).toStdString());
        else
            cells.push_back(std::string(rows.text(row, c)));
    }
    return cells;
}

}  // namespace server_test
