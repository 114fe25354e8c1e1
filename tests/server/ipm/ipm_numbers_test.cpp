/*
 * Checks two things a tablet asks before a new record: the highest number used in the user's
 * range, and the last punch of the user's employee. The seed surrounds the expected answers with
 * neighbours' numbers, voided punches and punches of other employees, which must not leak in. Each
 * case signs in as its own user, since the answers depend on who asks. The tests only read, so
 * they share the seeded rows in any order.
 */
#include "ipm_rows.h"
#include "plant_fixture.h"

namespace server_test {
namespace {

QDateTime today(int hour, int minute) { return QDateTime(QDate::currentDate(), QTime(hour, minute)); }

class IpmNumbersAndPunch : public PlantSuite<IpmNumbersAndPunch> {
public:
    static void seed(IpmPlant& plant) {
        plant.addUser("scout", 42, "Scout");
        plant.addUser("other", 43);
        // This user's one punch is voided, and ghost below is given no employee number, so neither
        // has a live punch to find.
        plant.addUser("nopunch", 44);
        plant.addUser("ghost");
        // Neighbours' numbers above and below the ranges of 42 and 43.
        for (int ipmid : {4199999, 4300001, 4300017, 4400003, 9900001})
            addRecord(plant, {ipmid, today(8, 0), "FIXTURE"});
        for (int photo : {4199999, 4300005, 4400009}) addPhoto(plant, photo);

        addActivity(plant, 9, "Scouting");
        addActivity(plant, 15, "Sticky Card Change");
        addPunch(plant, 42, today(6, 30).addDays(-1), 9, 0, 2, 3, 201);
        // The punch to be found for employee 42: later than yesterday's, and the newest one today
        // that is not voided.
        addPunch(plant, 42, today(6, 30), 15, 0, 3, 3, 301);
        addPunch(plant, 42, today(9, 15), 9, -11, 4, 3, 401);
        addPunch(plant, 43, today(10, 0), 9, 0, 5, 3, 501);
        addPunch(plant, 44, today(7, 0), 9, -11, 5, 3, 501);
    }
};

// first goes out as USERID1, the number answered when nothing higher is found; from and to are the
// range that is searched, both ends included.
struct RangeCase {
    const char* user;
    const char* provider;
    int first, from, to;
    int lastId;
};

TEST_P(IpmNumbersAndPunch, HighestNumberCountsOnlyTheUsersOwnRange) {
    // Scout's range is empty, so the answer is the number passed in, 4200000 or 4200007. In the
    // last case the range stops at 4300016, one short of 4300017, so 4300001 is the highest left.
    const RangeCase cases[] = {
        {"scout", "D0016_NewIPMID", 4200000, 4200000, 4299999, 4200000},
        {"scout", "D0018_NewIPMPhotoID", 4200000, 4200000, 4299999, 4200000},
        {"scout", "D0016_NewIPMID", 4200007, 4200000, 4299999, 4200007},
        {"other", "D0016_NewIPMID", 4300000, 4300000, 4399999, 4300017},
        {"other", "D0018_NewIPMPhotoID", 4300000, 4300000, 4399999, 4300005},
        {"other", "D0016_NewIPMID", 4300000, 4300000, 4300016, 4300001},
    };
    for (const RangeCase& c : cases) {
        IpmSession session(plant(), c.user);
        const wire::Rows rows = session.rows(c.provider, {{"USERID1", wire::Value::integer(c.first)},
                                                          {"USERID2", wire::Value::integer(c.from)},
                                                          {"USERID3", wire::Value::integer(c.to)}});
        ASSERT_EQ(rows.rowCount(), 1u) << c.user << " " << c.provider;
        EXPECT_EQ(rows.integer(0, 0), c.lastId) << c.user << " " << c.provider << " up to " << c.to;
    }
}

struct PunchCase {
    const char* user;
    std::vector<std::vector<std::string>> rows;
};

// An employee without a live punch still gets one row, with the employee number and nulls. A user
// without an employee gets no row.
TEST_P(IpmNumbersAndPunch, LastPunchIsTheLatestLivePunchOfTheUsersEmployee) {
    // Punches are seeded for the current day, so the expected time is put together from that day
    // and 06:30.
    const std::string day = QDate::currentDate().toString(Qt::ISODate).toStdString();
    const PunchCase cases[] = {
        // The voided punch at 09:15 and yesterday's are passed over; another employee's later one never counts.
        {"scout", {{"42", day + "T06:30:00.000", "3", "3", "301", "15", "Sticky Card Change"}}},
        {"nopunch", {{"44", "null", "null", "null", "null", "null", "null"}}},
        {"ghost", {}},
    };
    for (const PunchCase& c : cases) {
        IpmSession session(plant(), c.user);
        const wire::Rows rows = session.rows("D0017_LastPunch", {{"USERNAME", wire::Value::string(c.user)}});
        std::vector<std::vector<std::string>> seen;
        for (std::size_t r = 0; r < rows.rowCount(); ++r) seen.push_back(rowTexts(rows, r));
        EXPECT_EQ(seen, c.rows) << c.user;
    }
}

TEST_P(IpmNumbersAndPunch, SqlInTheUserNameFindsNobody) {
    IpmSession scout(plant(), "scout");
    // Both texts would widen the search if their quotes were taken as part of the statement. They
    // have to be compared as a plain name, which no user has.
    for (const char* name : {"SCOUT' OR '1'='1", "' OR 1=1 --"}) {
        const Answer answer = scout.open("D0017_LastPunch", {{"USERNAME", wire::Value::string(name)}});
        // Refused outright, or answered with no row: never another user's punch.
        if (answer.status == 200)
            EXPECT_EQ(wire::Rows::decode(answer.body).rowCount(), 0u) << name;
        else
            EXPECT_GE(answer.status, 400) << name;
    }
}

IPM_ENGINES(IpmNumbersAndPunch);

}  // namespace
}  // namespace server_test
