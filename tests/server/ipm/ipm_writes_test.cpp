/*
 * Saves IPM records, photos and links through a logged-in session, then reads the tables directly
 * to see what was stored. Each test builds parameters, executes a write provider, checks the
 * status and compares the rows, so a refusal must also leave nothing behind. The tests of one
 * engine share a plant that is not emptied between them, and stay apart by using different
 * numbers. A new test therefore needs numbers that no other test stores or counts.
 */
#include "ipm_rows.h"
#include "plant_fixture.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace server_test {
namespace {

using wire::Value;

class IpmWrites : public PlantSuite<IpmWrites> {
public:
    // The user number decides which ids the writer may use: 45 times 100000 is 4500000, where his
    // range starts. The ids in the tests and the division in recordParams depend on it.
    static void seed(IpmPlant& plant) { plant.addUser("writer", 45); }

protected:
    // Every one of the 55 parameters, null unless given.
    static std::vector<wire::Param> recordParams(int ipmid, std::map<std::string, Value> given) {
        // The order of this list matters because other code addresses parameters by position.
        // IPMID and IPMREF are entries 0 and 1, the eleven integers 2 to 12, COMMENTS and
        // RESOLUTION 13 and 14, so DATAn is entry 14 + n.
        std::vector<std::pair<std::string, wire::Type>> declared{{"IPMID", wire::Type::Integer},
                                                                 {"IPMREF", wire::Type::String}};
        for (const char* name : {"IPMCLASS", "IPMTYPE", "IPMSEVERITY", "IPMSCOPE", "IPMSCALE", "IPMZONE", "IPMSTATUS",
                                 "GREENHOUSE", "PHASE", "PATH", "POST"})
            declared.emplace_back(name, wire::Type::Integer);
        declared.emplace_back("COMMENTS", wire::Type::WideString);
        declared.emplace_back("RESOLUTION", wire::Type::WideString);
        // DATA5 to DATA8 are floats and the rest start as integers; 13 to 16 get their real types
        // in the two loops that follow.
        for (int n = 1; n <= 16; ++n)
            declared.emplace_back("DATA" + std::to_string(n),
                                  n <= 4 || n >= 9 ? wire::Type::Integer : wire::Type::Float);
        // Retyping in place keeps every position: DATA13 is entry 27 and DATA14 entry 28.
        for (int n : {13, 14}) declared[size_t(14 + n)].second = wire::Type::Date;
        for (int n : {15, 16}) declared[size_t(14 + n)].second = wire::Type::String;
        for (int n = 1; n <= 16; ++n) declared.emplace_back("DATAUNITS" + std::to_string(n), wire::Type::Integer);
        declared.emplace_back("REPORTEDEMPLOYEE", wire::Type::Integer);
        declared.emplace_back("REPORTEDACTIVITY", wire::Type::Integer);
        declared.emplace_back("REPORTEDSTARTING", wire::Type::DateTime);
        for (const char* name : {"BAY", "SECTION", "SUPERVISOR", "VARIETY"})
            declared.emplace_back(name, wire::Type::Integer);
        declared.emplace_back("USERNAME6", wire::Type::String);
        // emplace does not replace an existing key, so a value from the caller wins and these
        // three are only defaults.
        given.emplace("IPMID", Value::integer(ipmid));
        given.emplace("USERNAME6", Value::string("WRITER"));
        // Integer division drops the running number: 4500001 gives 45.
        given.emplace("REPORTEDEMPLOYEE", Value::integer(ipmid / 100000));  // the writer's own number
        std::vector<wire::Param> params;
        for (const auto& [name, type] : declared) {
            // Only declared names are looked up, so a misspelt name in given is dropped without
            // notice and its parameter goes out as null.
            const auto found = given.find(name);
            params.push_back({name, found != given.end() ? found->second : Value::null(type)});
        }
        return params;
    }

    // The stored record's columns by name, dates and stamps as ISO text.
    std::map<std::string, QString> storedRecord(int ipmid) {
        QSqlQuery query(plant().db());
        query.prepare("SELECT * FROM ipm_record WHERE ipmid = ?");
        query.addBindValue(ipmid);
        std::map<std::string, QString> columns;
        // A failed query and a missing row both give an empty map. A caller's at() then throws,
        // which fails the test.
        if (!query.exec() || !query.next()) return columns;
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i) {
            const QVariant value = query.value(i);
            // Null is tested first, so a stored NULL reads as the word null while an empty text
            // stays empty. The check of RESOLUTION needs that difference.
            const QString text = query.isNull(i)                      ? QStringLiteral("null")
                                 : value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate)
                                 : value.typeId() == QMetaType::QDateTime
                                     ? value.toDateTime().toString(Qt::ISODateWithMs)
                                     : value.toString();
            // PostgreSQL folds unquoted column names to lower case; upper case gives the same keys
            // on both engines.
            columns[record.fieldName(i).toUpper().toStdString()] = text;
        }
        return columns;
    }
};

TEST_P(IpmWrites, RecordStoresEveryParameterInItsColumnWithTheServersStamps) {
    IpmSession writer(plant(), "writer");
    // The comment's literal is split after \x9f because a hex escape takes in every hex digit that
    // follows, and the f of the next part is one.
    std::map<std::string, Value> given{
        {"IPMREF", Value::string("Z7K2QA")},
        {"COMMENTS", Value::string("Wei\xc3\x9f"
                                   "fliege am Rand",
                                   wire::Type::WideString)},
        {"RESOLUTION", Value::string("", wire::Type::WideString)},
        {"DATA5", Value::real(22.5)},
        {"DATA13", Value::date("2026-03-01")},
        {"DATA15", Value::string("Product X")},
        {"REPORTEDSTARTING", Value::dateTime("2026-12-19T06:30:00.000")},
    };
    std::map<std::string, std::string> expected{{"IPMREF", "Z7K2QA"},
                                                {"COMMENTS",
                                                 "Wei\xc3\x9f"
                                                 "fliege am Rand"},
                                                {"RESOLUTION", ""},
                                                {"DATA5", "22.5"},
                                                {"DATA13", "2026-03-01"},
                                                {"DATA15", "Product X"},
                                                {"REPORTEDSTARTING", "2026-12-19T06:30:00.000"},
                                                {"MODIFIER", "WRITER"},
                                                {"IPMID", "4500001"},
                                                {"REPORTEDEMPLOYEE", "45"}};
    // Each integer column gets a number of its own, from 2 for IPMCLASS to 21 for VARIETY, so two
    // swapped columns cannot pass unnoticed.
    int code = 1;
    for (const char* name :
         {"IPMCLASS", "IPMTYPE", "IPMSEVERITY", "IPMSCOPE", "IPMSCALE", "IPMZONE",    "IPMSTATUS",   "GREENHOUSE",
          "PHASE",    "PATH",    "POST",        "DATA1",    "DATA9",    "DATAUNITS1", "DATAUNITS16", "REPORTEDACTIVITY",
          "BAY",      "SECTION", "SUPERVISOR",  "VARIETY"}) {
        given.emplace(name, Value::integer(++code));
        expected.emplace(name, std::to_string(code));
    }
    // One second of slack on either side allows for a stamp stored without its milliseconds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const Answer answer = writer.execute("DSP_0013_IPM_ADD", recordParams(4500001, given));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    ASSERT_EQ(answer.status, 200) << answer.error();

    const std::map<std::string, QString> stored = storedRecord(4500001);
    for (const auto& [column, value] : expected) EXPECT_EQ(stored.at(column).toStdString(), value) << column;
    // These columns were not given and sit next to ones that were, such as DATA2 beside DATA1, so
    // a value bound one place off shows up here.
    for (const char* column : {"DATA2", "DATA6", "DATA14", "DATA16", "DATAUNITS2"})
        EXPECT_EQ(stored.at(column), "null") << column;
    // Neither stamp is among the parameters sent, so both values must come from the time of the
    // save.
    for (const char* column : {"IPMSTAMP", "MODIFIED"}) {
        const QDateTime stamp = QDateTime::fromString(stored.at(column), Qt::ISODateWithMs);
        EXPECT_TRUE(stamp >= before && stamp <= after) << column << " " << stored.at(column).toStdString();
    }
}

TEST_P(IpmWrites, RecordWithoutValuesStoresNulls) {
    IpmSession writer(plant(), "writer");
    const Answer answer = writer.execute("DSP_0013_IPM_ADD", recordParams(4500002, {{"IPMREF", Value::string("B")}}));
    ASSERT_EQ(answer.status, 200) << answer.error();
    const std::map<std::string, QString> stored = storedRecord(4500002);
    // This must stop the test on a mismatch: with an empty map the loop below would check nothing
    // and pass.
    ASSERT_EQ(stored.size(), 58u);  // the record's 57 columns and IPMTEMPLATE, which this save leaves null
    for (const auto& [column, value] : stored) {
        // REPORTEDEMPLOYEE counts as set although the test does not give it, because recordParams
        // fills it in by default.
        const bool set = column == "IPMID" || column == "IPMREF" || column == "IPMSTAMP" || column == "MODIFIED" ||
                         column == "MODIFIER" || column == "REPORTEDEMPLOYEE";
        EXPECT_EQ(value == "null", !set) << column << " = " << value.toStdString();
    }
}

TEST_P(IpmWrites, ANumberStoredBeforeIsRefusedAndTheFirstRecordKept) {
    IpmSession writer(plant(), "writer");
    ASSERT_EQ(writer.execute("DSP_0013_IPM_ADD", recordParams(4500003, {{"IPMREF", Value::string("FIRST")}})).status,
              200);
    // The second save differs in its reference, so the stored IPMREF tells which of the two was
    // kept.
    const Answer again =
        writer.execute("DSP_0013_IPM_ADD", recordParams(4500003, {{"IPMREF", Value::string("AGAIN")}}));
    EXPECT_EQ(again.status, 500);
    EXPECT_FALSE(again.error().empty());
    EXPECT_EQ(plant().count("SELECT COUNT(*) FROM ipm_record WHERE ipmid = 4500003"), 1);
    EXPECT_EQ(storedRecord(4500003).at("IPMREF"), "FIRST");
}

TEST_P(IpmWrites, PhotoIsStoredOnceAndLinkedToRecordsNotYetStored) {
    IpmSession writer(plant(), "writer");
    // The lengths are given because both texts hold zero bytes. Read as C strings, the photo would
    // end after four bytes and the thumbnail after two.
    const std::string photo("\xff\xd8\xff\xe0\0\x10JFIF\0 full \xff\xd9", 20);
    const std::string thumbnail("\xff\xd8\0thumb\xff\xd9", 10);
    // Inside this test the name hides the addPhoto of ipm_rows.h. That one inserts directly, while
    // this one sends the photo through the server.
    const auto addPhoto = [&](int id) {
        return writer.execute("D0019_IPMAddPhoto", {{"PHOTO_ID", Value::integer(id)},
                                                    {"PHOTO", Value::blob(photo)},
                                                    {"PHOTO_TN", Value::blob(thumbnail)},
                                                    {"MODIFIER", Value::string("WRITER")}});
    };
    const auto link = [&](int photoId, int ipmId) {
        return writer.execute("D0020_IPMAddPhotoID", {{"PHOTO_ID", Value::integer(photoId)},
                                                      {"IPM_ID", Value::integer(ipmId)},
                                                      {"MODIFIER", Value::string("WRITER")}});
    };
    ASSERT_EQ(addPhoto(4500001).status, 200);
    EXPECT_EQ(addPhoto(4500001).status, 500);
    // No test stores records 4500010 and 4500011, so a link must be accepted without its record.
    // One photo may have several links, but the same pair is refused the second time.
    for (int record : {4500010, 4500011}) EXPECT_EQ(link(4500001, record).status, 200) << record;
    EXPECT_EQ(link(4500001, 4500010).status, 500);

    // Counts the whole table, so it holds only while no other test of this suite stores a photo.
    EXPECT_EQ(plant().count("SELECT COUNT(*) FROM ipm_photo"), 1);
    EXPECT_EQ(plant().count("SELECT COUNT(*) FROM ipm_photo_link WHERE photo_id = 4500001 AND modifier = 'WRITER'"), 2);
    const QVariantList stored = plant().row("SELECT photo, photo_tn, modifier FROM ipm_photo WHERE photo_id = 4500001");
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].toByteArray().toStdString(), photo);
    EXPECT_EQ(stored[1].toByteArray().toStdString(), thumbnail);
    EXPECT_EQ(stored[2].toString(), "WRITER");

    // The range runs from the writer's first number to his last. The answer is the highest number
    // already used, 4500001, and not the next free one.
    const wire::Rows last = writer.rows("D0018_NewIPMPhotoID", {{"USERID1", Value::integer(4500000)},
                                                                {"USERID2", Value::integer(4500000)},
                                                                {"USERID3", Value::integer(4599999)}});
    EXPECT_EQ(last.integer(0, 0), 4500001);
    const wire::Rows thumb = writer.rows("D0022_IPMPhotoThumbnail", {{"PHOTO_ID", Value::integer(4500001)}});
    ASSERT_EQ(thumb.rowCount(), 1u);
    EXPECT_EQ(thumb.text(0, 1), thumbnail);
}

// One refused call; what names the case in the failure message. Both refusal tests run lists of
// these.
struct BadWrite {
    const char* what;
    const char* provider;
    std::vector<wire::Param> params;
};

TEST_P(IpmWrites, MalformedWritesAreRefusedAndStoreNothing) {
    IpmSession writer(plant(), "writer");
    // The limit lies between six and seven characters: the six of Z7K2QA are stored in the first
    // test.
    std::vector<wire::Param> longReference = recordParams(4500090, {{"IPMREF", Value::string("SEVENCH")}});
    std::vector<wire::Param> missingUser = recordParams(4500091, {{"IPMREF", Value::string("A")}});
    // USERNAME6 is declared last, so this removes the parameter itself, which is different from
    // sending it as null.
    missingUser.pop_back();
    std::vector<wire::Param> textCount = recordParams(4500092, {{"IPMREF", Value::string("A")}});
    // Entry 15 is DATA1, after two names, eleven integers and two texts. The text 12 would read as
    // a number, so the refusal has to come from its type.
    textCount[15] = {"DATA1", Value::string("12")};
    const BadWrite cases[] = {
        {"a reference of seven characters", "DSP_0013_IPM_ADD", longReference},
        {"no user name", "DSP_0013_IPM_ADD", missingUser},
        {"a count as text", "DSP_0013_IPM_ADD", textCount},
        {"a photo without picture",
         "D0019_IPMAddPhoto",
         {{"PHOTO_ID", Value::integer(4500093)},
          {"PHOTO", Value::null(wire::Type::Blob)},
          {"PHOTO_TN", Value::null(wire::Type::Blob)},
          {"MODIFIER", Value::string("WRITER")}}},
    };
    for (const BadWrite& c : cases) {
        const Answer answer = writer.execute(c.provider, c.params);
        // Any 4xx or 5xx will do here, since the cases fail for different reasons; the range test
        // below insists on 403.
        EXPECT_GE(answer.status, 400) << c.what;
        EXPECT_FALSE(answer.error().empty()) << c.what;
    }
    // The stored records of the other tests have numbers below 4500090, so they do not disturb
    // this count on the shared plant.
    EXPECT_EQ(plant().count("SELECT COUNT(*) FROM ipm_record WHERE ipmid >= 4500090"), 0);
    EXPECT_EQ(plant().count("SELECT COUNT(*) FROM ipm_photo WHERE photo_id = 4500093"), 0);
}

TEST_P(IpmWrites, NumbersOutsideTheUsersOwnRangeAreRefusedAndStoreNothing) {
    IpmSession writer(plant(), "writer");  // user 45: 4500000 to 4599999
    const auto photo = [](int id) {
        return std::vector<wire::Param>{{"PHOTO_ID", Value::integer(id)},
                                        {"PHOTO", Value::blob("jpeg")},
                                        {"PHOTO_TN", Value::blob("tn")},
                                        {"MODIFIER", Value::string("WRITER")}};
    };
    const auto link = [](int photoId, int ipmId) {
        return std::vector<wire::Param>{{"PHOTO_ID", Value::integer(photoId)},
                                        {"IPM_ID", Value::integer(ipmId)},
                                        {"MODIFIER", Value::string("WRITER")}};
    };
    // 4600001 lies in the range of user 46 and 4499999 is the last number of user 44. Each link
    // case has just one number out of range, so the photo's and the record's number are both shown
    // to be checked.
    const BadWrite cases[] = {
        {"a record numbered in the next user's range", "DSP_0013_IPM_ADD", recordParams(4600001, {})},
        {"a record one below the range", "DSP_0013_IPM_ADD", recordParams(4499999, {})},
        {"a photo numbered in another range", "D0019_IPMAddPhoto", photo(4600001)},
        {"a link from another range's photo", "D0020_IPMAddPhotoID", link(4600001, 4500001)},
        {"a link to another range's record", "D0020_IPMAddPhotoID", link(4500001, 4600001)},
    };
    for (const BadWrite& c : cases) {
        const Answer answer = writer.execute(c.provider, c.params);
        EXPECT_EQ(answer.status, 403) << c.what;
        EXPECT_FALSE(answer.error().empty()) << c.what;
    }
    EXPECT_EQ(plant().count("SELECT COUNT(*) FROM ipm_record WHERE ipmid IN (4600001, 4499999)"), 0);
    EXPECT_EQ(plant().count("SELECT COUNT(*) FROM ipm_photo WHERE photo_id = 4600001"), 0);
    EXPECT_EQ(plant().count("SELECT COUNT(*) FROM ipm_photo_link WHERE photo_id = 4600001 OR ipm_id = 4600001"), 0);
}

// Runs every test on SQLite and on PostgreSQL, each with its own plant, so the same numbers can be
// used on both. If an engine's plant does not start, its tests are skipped with the reason.
IPM_ENGINES(IpmWrites);

}  // namespace
}  // namespace server_test
