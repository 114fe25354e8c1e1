/*
 * Checks the JSON form of a table of rows in both directions: what RowsWriter appends to a string
 * is decoded again and compared cell by cell, and handwritten bodies show what decoding converts
 * or refuses. The malformed bodies form one list that runs twice, through Rows::decode and through
 * a RowsDecoder fed single bytes, and both runs must give the same message part. The writer is
 * driven in a fixed order: columns, then beginRow, one call for each cell and endRow, and finish
 * before the body is read.
 */
#include "wire/rows.h"
#include "wire/json.h"
#include "wire/rows_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using wire::Column;
using wire::Type;

// Beyond the parser's saturating element count (16,777,215), which must not
// size the decoded arrays.
TEST(Rows, MoreRowsThanTheParserCountsAreCountedOneByOne) {
    // 2^24 + 2 is 16,777,218, three more than that count, so a row count taken from the parser
    // would come out too small.
    constexpr std::size_t kRows = (std::size_t{1} << 24) + 2;
    std::string body = R"({"columns":[],"rows":[)";
    body.reserve(body.size() + 3 * kRows);
    for (std::size_t i = 0; i < kRows; ++i) body += i == 0 ? "[]" : ",[]";
    body += "]}";
    // A body over the limit would be refused for its size and say nothing of the count; this one
    // has about 50 million bytes.
    ASSERT_LE(body.size(), wire::kMaxBodyBytes);
    EXPECT_EQ(wire::Rows::decode(body).rowCount(), kRows);
}

TEST(Rows, WriterOutputDecodesToTheSameCellsOfEveryType) {
    const std::vector<Column> columns{
        {"EMPLOYEE", Type::Integer}, {"RATE", Type::Float},     {"NAME", Type::String}, {"WIDE", Type::WideString},
        {"DAY", Type::Date},         {"STAMP", Type::DateTime}, {"AT", Type::Time},     {"PHOTO", Type::Blob},
    };
    // The length is given because the fifth byte is zero, and a string built from the literal
    // alone would end after four bytes.
    const std::string photo("\x89PNG\0\r\n\xff", 8);
    std::string body;
    wire::RowsWriter writer(body);
    writer.columns(columns);
    writer.beginRow();
    // This is -(2^53 + 1), which a double cannot hold, so a path through floating point would
    // change the last digit.
    writer.integer(-9007199254740993);
    writer.real(2.5e-7);
    writer.text("a \"quoted\" \\ line\nand\ttab \x01");
    writer.text("Ünïcødé ✓");
    writer.text("2026-12-20");
    writer.text("2026-12-20T23:59:59.999");
    writer.text("00:00:00");
    writer.blob(photo);
    writer.endRow();
    writer.beginRow();
    for (std::size_t i = 0; i < columns.size(); ++i) writer.null();
    writer.endRow();
    writer.finish();

    const wire::Rows rows = wire::Rows::decode(body);
    ASSERT_EQ(rows.rowCount(), 2u);
    EXPECT_EQ(rows.columns(), columns);
    EXPECT_EQ(rows.integer(0, 0), -9007199254740993);
    EXPECT_DOUBLE_EQ(rows.real(0, 1), 2.5e-7);
    EXPECT_EQ(rows.text(0, 2), "a \"quoted\" \\ line\nand\ttab \x01");
    EXPECT_EQ(rows.text(0, 3), "Ünïcødé ✓");
    EXPECT_EQ(rows.text(0, 4), "2026-12-20");
    EXPECT_EQ(rows.text(0, 5), "2026-12-20T23:59:59.999");
    EXPECT_EQ(rows.text(0, 6), "00:00:00");
    EXPECT_EQ(rows.text(0, 7), photo);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        EXPECT_FALSE(rows.isNull(0, c));
        EXPECT_TRUE(rows.isNull(1, c));
    }
    // A null cell still reads as 0 or as empty text, so a caller that has to tell them apart must
    // ask isNull.
    EXPECT_EQ(rows.integer(1, 0), 0);
    EXPECT_EQ(rows.text(1, 2), "");
}

TEST(Rows, ColumnsAreFoundWithoutRegardToCase) {
    const auto rows = wire::Rows::decode(R"({"columns":[{"name":"ClientModule","type":"integer"}],"rows":[]})");
    EXPECT_EQ(rows.columnIndex("CLIENTMODULE"), 0);
    EXPECT_EQ(rows.columnIndex("clientmodule"), 0);
    // The name has to match as a whole; a mere beginning of it counts as absent and gives -1.
    EXPECT_EQ(rows.columnIndex("CLIENT"), -1);
    EXPECT_EQ(rows.rowCount(), 0u);
}

TEST(Rows, ReadsAcrossKindsConvertNumbersButNeverTextSilently) {
    const auto rows = wire::Rows::decode(R"({"columns":[{"name":"N","type":"integer"},{"name":"F","type":"float"},)"
                                         R"({"name":"S","type":"string"}],"rows":[[7,2.6,"7"]]})");
    EXPECT_DOUBLE_EQ(rows.real(0, 0), 7.0);
    // 2.6 becomes 3, so a fraction is rounded to the nearest integer and not cut off.
    EXPECT_EQ(rows.integer(0, 1), 3);
    EXPECT_THROW(rows.integer(0, 2), wire::Error);
    EXPECT_THROW(rows.text(0, 0), wire::Error);
    // A cell outside the table, here one row and then one column too far, raises
    // std::out_of_range, where a cell of the wrong type raises wire::Error.
    EXPECT_THROW(rows.text(1, 0), std::out_of_range);
    EXPECT_THROW(rows.text(0, 3), std::out_of_range);
}

struct Malformed {
    const char* body;
    const char* messagePart;
};

class MalformedRows : public testing::TestWithParam<Malformed> {};

// Taking the decoding as a function lets both tests below share one check. Only wire::Error is
// caught: an exception of another type leaves this function and fails the test.
void expectRefused(const std::function<void()>& decode, const Malformed& malformed) {
    try {
        decode();
        FAIL() << "accepted " << malformed.body;
    } catch (const wire::Error& error) {
        EXPECT_NE(std::string(error.what()).find(malformed.messagePart), std::string::npos) << error.what();
    }
}

TEST_P(MalformedRows, AreRefusedWithAClearMessage) {
    expectRefused([] { wire::Rows::decode(GetParam().body); }, GetParam());
}

// As from a server that sends its answer in the smallest pieces.
TEST_P(MalformedRows, AreRefusedAlikeWhenTheyArriveByteByByte) {
    expectRefused(
        [] {
            wire::RowsDecoder decoder;
            // Binding by reference makes each piece point into the body itself, not into a copy
            // that ends with the iteration. For the empty body the loop feeds nothing, so its
            // refusal has to come from finish.
            for (const std::string_view body = GetParam().body; const char& byte : body)
                decoder.feed(std::string_view(&byte, 1));
            decoder.finish();
        },
        GetParam());
}

// Neighbouring literals are joined, and the text stops after the key "rows", so a case adds the
// array and the closing brace: COLS(INT) "[5]}" gives one integer column and a row that is the
// number 5.
#define COLS(types) R"({"columns":[)" types R"(],"rows":)"
#define INT R"({"name":"N","type":"integer"})"

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedRows,
    testing::Values(
        Malformed{"", "not valid JSON"}, Malformed{R"({"columns":[],"rows":[)", "not valid JSON"},
        Malformed{"\"\xff\"", "not valid JSON"}, Malformed{R"([{"columns":[],"rows":[]}])", "not a JSON object"},
        Malformed{R"({"columns":[],"rows":[]} [])", "not valid JSON"},
        Malformed{R"({"columns":[],"rows":[],"rows":[]})", "\"rows\" is given more than once"},
        Malformed{R"({"rows":[]})", "no array \"columns\""}, Malformed{R"({"columns":[]})", "no array \"rows\""},
        Malformed{R"({"columns":[{"name":"N"}],"rows":[]})", "column 1 needs"},
        Malformed{R"({"columns":[{"name":"N","type":"bool"}],"rows":[]})", "unknown type \"bool\""},
        Malformed{COLS(INT) "[5]}", "row 1 is not an array"},
        Malformed{COLS(INT) "[[1],[]]}", "row 2 has 0 cells for 1 columns"},
        Malformed{COLS(INT) "[[1,2]]}", "row 1 has more than 1 cells"},
        Malformed{COLS(INT) R"([["1"]]})", "row 1, column \"N\" (integer) does not hold"},
        Malformed{COLS(INT) "[[1.5]]}", "(integer) does not hold"},
        Malformed{COLS(INT) "[[18446744073709551615]]}", "(integer) does not hold"},
        Malformed{COLS(INT) "[[true]]}", "(integer) does not hold"},
        Malformed{COLS(R"({"name":"F","type":"float"})") R"([["x"]]})", "(float) does not hold"},
        Malformed{COLS(R"({"name":"S","type":"string"})") "[[5]]}", "(string) does not hold a text"},
        Malformed{COLS(R"({"name":"S","type":"string"})") R"([["\ud83c"]]})", "not valid JSON"},
        Malformed{COLS(R"({"name":"S","type":"string"})") "[[\"tab\tin\"]]}", "not valid JSON"},
        Malformed{COLS(R"({"name":"F","type":"float"})") "[[1e999]]}", "(float) does not hold a finite number"},
        Malformed{COLS(R"({"name":"D","type":"date"})") R"([["2026-02-30"]]})", "malformed value"},
        Malformed{COLS(R"({"name":"T","type":"datetime"})") R"([["2026-02-03 10:00:00.000"]]})", "malformed value"},
        Malformed{COLS(R"({"name":"H","type":"time"})") R"([["10:00"]]})", "malformed value"},
        Malformed{COLS(R"({"name":"B","type":"blob"})") R"([["@@@@"]]})", "not valid Base64"}));

TEST(Rows, OversizedBodyIsRefused) {
    EXPECT_THROW(wire::Rows::decode(std::string(wire::kMaxBodyBytes + 1, ' ')), wire::Error);
}

TEST(RowsWriter, ARowOfTheWrongLengthIsAProgrammingError) {
    std::string body;
    wire::RowsWriter writer(body);
    writer.columns({{"A", Type::Integer}, {"B", Type::Integer}});
    writer.beginRow();
    writer.integer(1);
    // The row has one cell for two columns. This is reported at endRow and as std::logic_error,
    // apart from the wire::Error used for bad data.
    EXPECT_THROW(writer.endRow(), std::logic_error);
}

TEST(RowsWriter, Utf16TextIsWrittenAsTheSameUtf8) {
    std::string body;
    wire::RowsWriter writer(body);
    writer.columns({{"A", Type::String}, {"B", Type::String}, {"C", Type::String}});
    writer.beginRow();
    writer.text(u"q\"\\\n\x01 é✓ \U0001F345");
    // Half a surrogate pair has no UTF-8 form, so the writer puts U+FFFD in its place, while the
    // decoder refuses the same half when a body holds it as an escape.
    writer.text(std::u16string_view(u"lone \xD83C end"));
    writer.text(u"");
    writer.endRow();
    writer.finish();
    const auto rows = wire::Rows::decode(body);
    EXPECT_EQ(rows.text(0, 0), "q\"\\\n\x01 é✓ \U0001F345");
    EXPECT_EQ(rows.text(0, 1), "lone \uFFFD end");
    EXPECT_EQ(rows.text(0, 2), "");
}

// Text is scanned eight bytes at a time: each character below 0x80 at each
// place of a text longer than two such steps, beside multibyte characters.
TEST(RowsWriter, EveryAsciiCharacterReadsBackWhereverItStands) {
    // The literal is split because c, d, e and f are hexadecimal digits and would be read as part
    // of the escape \xA9. The text has 19 bytes.
    const std::string around = "ab\xC3\xA9" "cdefghij\xE2\x9C\x93" "klmn";
    std::vector<std::string> texts;
    // A byte of the form 10xxxxxx continues a character, and an insertion before it would break
    // the UTF-8, so those three places are left out. The other 17, the end among them, give 128 *
    // 17 = 2176 texts.
    for (int c = 0; c < 0x80; ++c)
        for (std::size_t at = 0; at <= around.size(); ++at)
            if (at == around.size() || (static_cast<unsigned char>(around[at]) & 0xC0) != 0x80)
                texts.push_back(around.substr(0, at) + char(c) + around.substr(at));
    std::string body;
    wire::RowsWriter writer(body);
    writer.columns({{"T", Type::String}});
    for (const std::string& text : texts) {
        writer.beginRow();
        writer.text(text);
        writer.endRow();
    }
    writer.finish();
    const auto rows = wire::Rows::decode(body);
    ASSERT_EQ(rows.rowCount(), texts.size());
    for (std::size_t r = 0; r < texts.size(); ++r) ASSERT_EQ(rows.text(r, 0), texts[r]) << "row " << r;
}

TEST(RowsWriter, FloatsReadBackAsTheSameDouble) {
    const std::vector<double> numbers{0.1,
                                      7.25,
                                      -0.5,
                                      -1.25,
                                      0.001,
                                      -0.001,
                                      123456789.125,
                                      1e-7,
                                      0.3,
                                      1.0 / 3.0,
                                      1e300,
                                      -0.0,
                                      999999999999.999,
                                      1e12,
                                      5e-324,
                                      2.5e-7,
                                      100.0,
                                      1.6811520772532018e20,
                                      18446744073709551616.0};
    std::string body;
    wire::RowsWriter writer(body);
    writer.columns({{"F", Type::Float}});
    for (const double number : numbers) {
        writer.beginRow();
        writer.real(number);
        writer.endRow();
    }
    writer.finish();
    const auto rows = wire::Rows::decode(body);
    ASSERT_EQ(rows.rowCount(), numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        EXPECT_EQ(rows.real(i, 0), numbers[i]) << body;
        // -0.0 == 0.0 holds, so the comparison above would miss a lost sign.
        EXPECT_EQ(std::signbit(rows.real(i, 0)), std::signbit(numbers[i]));
    }
    // For six of the numbers the text is fixed too: short decimals without an exponent or trailing
    // zeros, so 0.001 and not 1e-3.
    EXPECT_NE(body.find("[7.25],[-0.5],[-1.25],[0.001],[-0.001],[123456789.125]"), std::string::npos) << body;
}

TEST(RowsWriter, NonFiniteFloatIsRefused) {
    std::string body;
    wire::RowsWriter writer(body);
    writer.columns({{"F", Type::Float}});
    writer.beginRow();
    EXPECT_THROW(writer.real(std::numeric_limits<double>::infinity()), wire::Error);
}

}  // namespace
