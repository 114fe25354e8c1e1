/*
 * Checks the rules for single values: which texts pass as a date, datetime or time, that the Value
 * factories refuse bad input when a value is made, and that a later read of the wrong kind throws.
 * Type names and Base64 are tested through round trips, and then with input that has to be
 * refused.
 */
#include "wire/value.h"
#include "wire/base64.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* text;
    bool date, dateTime, time;
};

class TemporalText : public testing::TestWithParam<TextCase> {};

// Each text goes through all three checks, so a valid date is also shown to be no datetime and no
// time.
TEST_P(TemporalText, IsAcceptedOnlyInItsCanonicalForm) {
    const TextCase& c = GetParam();
    EXPECT_EQ(wire::isValidDate(c.text), c.date);
    EXPECT_EQ(wire::isValidDateTime(c.text), c.dateTime);
    EXPECT_EQ(wire::isValidTime(c.text), c.time);
}

// 1900 divides by 100 but not by 400 and so has no 29 February, whereas 2024 has one. A datetime
// needs the T and the milliseconds, and hour 24 is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemporalText,
    testing::Values(TextCase{"2026-12-20", true, false, false}, TextCase{"2024-02-29", true, false, false},
                    TextCase{"2023-02-29", false, false, false}, TextCase{"1900-02-29", false, false, false},
                    TextCase{"2026-13-01", false, false, false}, TextCase{"2026-04-31", false, false, false},
                    TextCase{"2026-1-01", false, false, false}, TextCase{"2026/12/20", false, false, false},
                    TextCase{"2026-12-20T07:05:00.250", false, true, false},
                    TextCase{"2026-12-20T07:05:00", false, false, false},
                    TextCase{"2026-12-20 07:05:00.250", false, false, false},
                    TextCase{"2026-12-20T24:00:00.000", false, false, false}, TextCase{"23:59:59", false, false, true},
                    TextCase{"23:60:00", false, false, false}, TextCase{"7:05:00", false, false, false},
                    TextCase{"", false, false, false}));

TEST(Value, FactoriesRefuseMalformedTemporalTextAndNonFiniteNumbers) {
    EXPECT_THROW(wire::Value::date("2026-02-30"), wire::Error);
    EXPECT_THROW(wire::Value::dateTime("2026-02-03T10:00"), wire::Error);
    EXPECT_THROW(wire::Value::time("25:00:00"), wire::Error);
    EXPECT_THROW(wire::Value::real(std::numeric_limits<double>::quiet_NaN()), wire::Error);
    EXPECT_THROW(wire::Value::real(std::numeric_limits<double>::infinity()), wire::Error);
}

TEST(Value, ReadingTheWrongKindThrowsInsteadOfGuessing) {
    EXPECT_THROW(wire::Value::integer(3).text(), wire::Error);
    EXPECT_THROW(wire::Value::string("3").integer(), wire::Error);
    // A null has a type but no number to give, so this throws, unlike Rows::integer, which returns
    // 0 for a null cell.
    EXPECT_THROW(wire::Value::null(wire::Type::Integer).integer(), wire::Error);
    EXPECT_DOUBLE_EQ(wire::Value::integer(3).real(), 3.0);
}

TEST(TypeNames, RoundTripAndUnknownNamesAreRefused) {
    for (auto type : {wire::Type::String, wire::Type::WideString, wire::Type::Integer, wire::Type::Float,
                      wire::Type::Date, wire::Type::DateTime, wire::Type::Time, wire::Type::Blob})
        EXPECT_EQ(wire::typeFromName(wire::typeName(type)), type);
    EXPECT_FALSE(wire::typeFromName("String"));
    EXPECT_FALSE(wire::typeFromName("int"));
}

TEST(Base64, RoundTripsEveryLengthAndEveryByte) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    // Lengths 0 to 256 leave each remainder by 3, and so reach each form of padding.
    for (std::size_t length = 0; length <= bytes.size(); length += 1) {
        std::string encoded, decoded;
        wire::appendBase64(encoded, bytes.substr(0, length));
        ASSERT_TRUE(wire::appendDecodedBase64(decoded, encoded)) << length;
        EXPECT_EQ(decoded, bytes.substr(0, length));
    }
}

TEST(Base64, RefusesNonCanonicalText) {
    // QQ== would be the letter A. In QR== the R stands for 17, which leaves the bits 0001 below
    // the decoded byte, so it is a second spelling of A and refused.
    for (const char* text : {"QQ", "QQ=", "Q===", "====", "QR==", "QUI!", "QQ==QQ==", "A=B="}) {
        // Text already in the string has to survive a failed decoding.
        std::string out = "kept";
        EXPECT_FALSE(wire::appendDecodedBase64(out, text)) << text;
        EXPECT_EQ(out, "kept");
    }
}

}  // namespace
