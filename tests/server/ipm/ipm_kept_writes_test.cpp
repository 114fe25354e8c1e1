// What a tablet that works while the server is away relies on: blocks of a
// user's numbers reserved for it alone, which the highest-number providers
// count as used, and writes sent later stamped with the time they were pressed.
#include "ipm_rows.h"
#include "plant_fixture.h"

namespace server_test {
namespace {

using wire::Value;

// Users' number ranges come from their employee number: employee 42 has 4200000 to 4299999,
// because the number is multiplied by 100000. Each test signs in as a different seeded user or
// uses its own keys, so the blocks taken in one do not shift the numbers expected in another.
class IpmKeptWrites : public PlantSuite<IpmKeptWrites> {
public:
    static void seed(IpmPlant& plant) {
        plant.addUser("scout", 42, "Scout");
        plant.addUser("full", 46);
        plant.addUser("late", 47);
        addRecord(plant, {4200007, QDateTime::currentDateTime(), "SCOUT"});
        // Leaves nine numbers, 4699991 to 4699999, before the range of employee 46 ends.
        addRecord(plant, {4699990, QDateTime::currentDateTime(), "FULL"});
        // One photo for each age case below, numbered from 4700001, so each write has a photo to
        // link.
        for (int photo = 4700001; photo <= 4700005; ++photo) addPhoto(plant, photo);
    }

protected:
    // Both ends belong to the block: 4200008 to 4200057 is 50 numbers.
    struct Block {
        long long first = 0, last = 0;
        bool operator==(const Block&) const = default;
    };
    // None when the answer has no row.
    static std::optional<Block> reserve(IpmSession& tablet, const char* provider, int user, const char* key) {
        // The key has to be set before the request, since asking again with the same key is what
        // brings back the same block.
        tablet.client().setWriteKey(key);
        const wire::Rows rows = tablet.rows(provider, {{"FIRSTID", Value::integer(user * 100000LL)},
                                                       {"LASTID", Value::integer(user * 100000LL + 99999)},
                                                       {"TABLET", Value::string("TABLET-1")},
                                                       {"USERNAME", Value::string("scout")}});
        // Taken off again so that the calls made later with this client do not go out under the
        // key of the reservation.
        tablet.client().setWriteKey({});
        if (rows.rowCount() == 0) return std::nullopt;
        return Block{rows.integer(0, 0), rows.integer(0, 1)};
    }
    // USERID1 is the number to answer when the range holds nothing, USERID2 and USERID3 are the
    // range itself. An unused range therefore gives its own start, 4200000 for employee 42, and
    // the next number is one above.
    static long long highest(IpmSession& session, const char* provider, int user) {
        const long long first = user * 100000LL;
        return session
            .rows(provider, {{"USERID1", Value::integer(first)},
                             {"USERID2", Value::integer(first)},
                             {"USERID3", Value::integer(first + 99999)}})
            .integer(0, 0);
    }
};

TEST_P(IpmKeptWrites, TabletsOfOneUserGetBlocksOfTheirOwnThatTheHighestNumberCountsAsUsed) {
    IpmSession first(plant(), "scout");
    IpmSession second(plant(), "scout");
    // The seeded record 4200007 is the highest, so the first block starts one above it and the
    // second block starts one above the end of the first.
    EXPECT_EQ(reserve(first, "D0040_IPMReserveIDs", 42, "k-first"), (Block{4200008, 4200057}));
    EXPECT_EQ(reserve(second, "D0040_IPMReserveIDs", 42, "k-second"), (Block{4200058, 4200107}));
    // A lost answer asked again with its key gets the same block, not another.
    EXPECT_EQ(reserve(first, "D0040_IPMReserveIDs", 42, "k-first"), (Block{4200008, 4200057}));
    // No record has this number; it is the end of the second block, so reserved numbers count
    // before they are used.
    EXPECT_EQ(highest(first, "D0016_NewIPMID", 42), 4200107);
    // Photo numbers are a series of their own.
    EXPECT_EQ(highest(first, "D0018_NewIPMPhotoID", 42), 4200000);
    EXPECT_EQ(reserve(second, "D0041_IPMReservePhotoIDs", 42, "k-photo"), (Block{4200001, 4200050}));
    EXPECT_EQ(highest(first, "D0018_NewIPMPhotoID", 42), 4200050);
    // Two blocks of record numbers and one of photo numbers: the repeated k-first request stored
    // no fourth row.
    EXPECT_EQ(plant().count("SELECT COUNT(*) FROM ipm_number_block WHERE username = 'SCOUT'"), 3);
}

TEST_P(IpmKeptWrites, ABlockEndsWithTheRangeAndAUsedUpRangeGivesNone) {
    IpmSession full(plant(), "full");
    // The range is written out here because the user name is sent in capitals. The key stays set
    // after a call, so each call must bring its own.
    const auto reserveFull = [&](const char* key) {
        full.client().setWriteKey(key);
        const wire::Rows rows = full.rows("D0040_IPMReserveIDs", {{"FIRSTID", Value::integer(4600000)},
                                                                   {"LASTID", Value::integer(4699999)},
                                                                   {"TABLET", Value::string("T")},
                                                                   {"USERNAME", Value::string("FULL")}});
        return rows.rowCount() ? std::optional(Block{rows.integer(0, 0), rows.integer(0, 1)}) : std::nullopt;
    };
    // Cut to nine numbers, because a full block of 50 would run on into the numbers of employee
    // 47.
    EXPECT_EQ(reserveFull("k-end"), (Block{4699991, 4699999}));
    EXPECT_EQ(reserveFull("k-none"), std::nullopt);
}

TEST_P(IpmKeptWrites, ABlockOfAnotherUsersRangeOrForAnotherUserIsRefused) {
    IpmSession scout(plant(), "scout");
    scout.client().setWriteKey("k-refused");
    // The first pair names the signed-in user but asks for the range of employee 46; the second
    // asks for scout's own range in the name of another user. Either mismatch alone must be enough
    // for a 403.
    for (const auto& [first, user] : {std::pair{4600000LL, "scout"}, std::pair{4200000LL, "full"}}) {
        const Answer answer = scout.open("D0040_IPMReserveIDs", {{"FIRSTID", Value::integer(first)},
                                                                  {"LASTID", Value::integer(first + 99999)},
                                                                  {"TABLET", Value::string("REFUSED")},
                                                                  {"USERNAME", Value::string(user)}});
        EXPECT_EQ(answer.status, 403) << first << " " << user << ": " << answer.body;
    }
    // The tablet name is used by these requests alone, so a count of 0 shows that refusing them
    // also stored nothing.
    EXPECT_EQ(plant().count("SELECT COUNT(*) FROM ipm_number_block WHERE tablet = 'REFUSED'"), 0);
}

// The age is kept as text so that values which are not numbers can be sent too. hoursAgo matters
// only where the status is 200.
struct AgeCase {
    const char* name;
    const char* age;
    int status;
    int hoursAgo;  // of the stored MODIFIED
};

TEST_P(IpmKeptWrites, AWriteSentLaterIsStampedWithTheTimeItWasPressed) {
    // Ages are in milliseconds: 10800000 is 3 hours and is accepted, 90000000 is 25 hours and gets
    // 422. Text that is no plain count, or a negative one, gets 400.
    const AgeCase cases[] = {
        {"pressedNow", "0", 200, 0},
        {"pressedThreeHoursAgo", "10800000", 200, 3},
        {"olderThanWriteKeysAreKept", "90000000", 422, 0},
        {"notANumber", "3h", 400, 0},
        {"negative", "-5", 400, 0},
    };
    IpmSession late(plant(), "late");
    int photo = 4700000;
    for (const AgeCase& c : cases) {
        // Each case links a photo of its own, so a row found below cannot come from an earlier
        // case.
        ++photo;
        late.client().setWriteKey(std::string("age-") + c.name);
        late.client().setPressedAge(c.age);
        const Answer answer = late.execute("D0020_IPMAddPhotoID", {{"PHOTO_ID", Value::integer(photo)},
                                                                   {"IPM_ID", Value::integer(4700001)},
                                                                   {"MODIFIER", Value::string("LATE")}});
        EXPECT_EQ(answer.status, c.status) << c.name << ": " << answer.body;
        const QVariantList stored = plant().row("SELECT modified FROM ipm_photo_link WHERE photo_id = ?", {photo});
        // A refused write must leave no link behind, not one stamped with the current time.
        if (c.status != 200) {
            EXPECT_TRUE(stored.isEmpty()) << c.name;
            continue;
        }
        ASSERT_FALSE(stored.isEmpty()) << c.name;
        const qint64 secondsAgo = stored[0].toDateTime().secsTo(QDateTime::currentDateTime());
        // Half a minute of slack covers the time the request takes: for the three-hour case 10770
        // to 10830 seconds pass.
        EXPECT_NEAR(double(secondsAgo), c.hoursAgo * 3600.0, 30.0) << c.name;
    }
}

IPM_ENGINES(IpmKeptWrites);

}  // namespace
}  // namespace server_test
