#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <random>
#include <stdexcept>
#include <vector>

// A failed step of building the demo database; caught once, at the top.
class DemoError : public std::runtime_error {
public:
    explicit DemoError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Draws from the seed in a fixed way, so one seed gives the same plant on
// every build (the standard distributions may differ between libraries).
class DemoRandom {
public:
    explicit DemoRandom(unsigned seed) : engine_(seed) {}
    int between(int low, int high) { return low + int(engine_() % unsigned(high - low + 1)); }
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[size_t(between(0, int(items.size()) - 1))];
    }

private:
    std::mt19937 engine_;
};

// How big a plant: the demo of a few teams, or a whole site for measuring.
struct DemoScale {
    int lastWorker = 1060;  // workers are numbered from 1001
    int teams = 5;
    int days = 40;            // days of work up to today
    int yearsBack = 1;        // calendar years before this one with weeks, houses and paths
    int supervisorTeams = 3;  // SUPER sees teams 1 to this

    static DemoScale demo() { return {}; }
    static DemoScale site() { return {1500, 10, 3 * 365, 3, 10}; }
};

struct DemoContext {
    QSqlDatabase db;
    QDate today;
    DemoRandom random;
    DemoScale scale = DemoScale::demo();
    // The demo's clock: of today's work only what was done and entered by then is there.
    QDateTime now = QDateTime(today, QTime(23, 59, 59));
};

// One prepared insert into one table, reused for every row.
class TableWriter {
public:
    TableWriter(const QSqlDatabase& db, const QString& table, const QStringList& columns);
    void add(const QVariantList& values);

private:
    QString table_;
    QSqlQuery query_;
};

// Runs a statement of the demo's own, with bound values; throws on failure.
void execDemo(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});
