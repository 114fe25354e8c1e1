#include "rows_cells.h"

#include "wire/json.h"
#include "wire/rows.h"
#include "wire/rows_decoder.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <tuple>

namespace {

using wire::Type;

// Every kind of cell and nulls, texts with escapes, brackets and characters
// of every UTF-8 length, and one blob longer than most pieces.
std::string mixedBody() {
    std::string photo(70'000, '\0');
    for (std::size_t i = 0; i < photo.size(); ++i) photo[i] = static_cast<char>(i * 7);
    std::string body;
    wire::RowsWriter writer(body);
    writer.columns({{"N", Type::Integer},
                    {"F", Type::Float},
                    {"S", Type::String},
                    {"W", Type::WideString},
                    {"D", Type::Date},
                    {"T", Type::DateTime},
                    {"H", Type::Time},
                    {"B", Type::Blob}});
    for (int row = 0; row < 3000; ++row) {
        writer.beginRow();
        if (row % 5 == 4) {
            for (int cell = 0; cell < 8; ++cell) writer.null();
        } else {
            writer.integer(row * 1'000'003LL - 1'500'000'000LL);
            writer.real(row % 3 ? row / 7.0 : row * 0.25);
            writer.text("q\"\\\n\t\x01 ],[ row " + std::to_string(row) + (row % 2 ? "\\" : "]"));
            writer.text("é✓\U0001F345 " + std::to_string(row));
            writer.text("2026-12-20");
            writer.text("2026-12-20T06:30:15.250");
            writer.text("06:30:00");
            writer.blob(row == 1 ? photo : std::string("\xff\x00", 2));
        }
        writer.endRow();
    }
    writer.finish();
    return body;
}

// The rows before their columns, members the decoder does not know, white
// space between all tokens and escapes the writer never writes.
const char* kReordered = R"( { "rows" : [ [ 1 , "\u00e9\ud83c\udf45\/" ] , [ null , "" ] , [ -0 , "x" ] ] ,
  "note" : { "x" : [ 1 , 2.5e3 , { "y" : null , "z" : [ true , false ] } ] } ,
  "columns" : [ { "type" : "integer" , "name" : "N" , "width" : 4 } , { "name" : "S" , "type" : "string" } ] } )";

wire::Rows decodeInPieces(std::string_view body, std::size_t piece) {
    wire::RowsDecoder decoder;
    for (std::size_t at = 0; at < body.size(); at += piece) decoder.feed(body.substr(at, piece));
    return decoder.finish();
}

class Pieces : public testing::TestWithParam<std::tuple<int, std::size_t>> {};

TEST_P(Pieces, DecodeToTheRowsOfTheWholeBody) {
    const auto [which, piece] = GetParam();
    const std::string body = which == 0 ? mixedBody() : kReordered;
    EXPECT_EQ(cellTexts(decodeInPieces(body, piece)), cellTexts(wire::Rows::decode(body)));
}

INSTANTIATE_TEST_SUITE_P(Sizes, Pieces,
                         testing::Combine(testing::Values(0, 1),
                                          testing::Values(1, 2, 3, 7, 13, 4096, 16384, 1 << 20)));

TEST(RowsDecoder, RowsBeforeTheirColumnsAreReadByTheirTypes) {
    const wire::Rows rows = wire::Rows::decode(kReordered);
    ASSERT_EQ(rows.rowCount(), 3u);
    EXPECT_EQ(rows.columns(), (std::vector<wire::Column>{{"N", Type::Integer}, {"S", Type::String}}));
    EXPECT_EQ(rows.integer(0, 0), 1);
    EXPECT_EQ(rows.text(0, 1), "é\U0001F345/");
    EXPECT_TRUE(rows.isNull(1, 0));
    EXPECT_EQ(rows.text(1, 1), "");
    EXPECT_EQ(rows.integer(2, 0), 0);
}

// So that a transfer can stop at the first bad row rather than read the rest.
TEST(RowsDecoder, AFaultIsRaisedByThePieceThatHoldsIt) {
    wire::RowsDecoder decoder;
    decoder.feed(R"({"columns":[{"name":"N","type":"integer"}],"rows":[[1],)");
    EXPECT_THROW(decoder.feed(R"(["x"],[2])"), wire::Error);
}

// Arrays nested beyond any answer's need are refused, not followed down the stack.
TEST(RowsDecoder, DeepNestingIsRefused) {
    const std::string body = R"({"note":)" + std::string(200'000, '[');
    for (const std::size_t piece : {body.size(), std::size_t{4096}}) {
        try {
            decodeInPieces(body, piece);
            FAIL() << "accepted";
        } catch (const wire::Error& error) {
            EXPECT_NE(std::string(error.what()).find("nested deeper than"), std::string::npos) << error.what();
        }
    }
}

// Numbers are read at once where that is exact: the values must be those a
// correctly rounding reader gives, and anything else the careful way.
TEST(RowsDecoder, NumbersReadAtOnceAreTheCorrectlyRoundedValues) {
    const char* const reals[] = {"0",    "-0.0",        "9.75",           "0.1",
                                 "0.3",  "123456789012345", "1234567890123456", "0.000001234567890",
                                 "1e5",  "2.5E-3",      "0.30000000000000004", "-1797.6931348623157"};
    const char* const integers[] = {"0", "-0", "42", "-999999999999999999", "123456789012345678",
                                    "9223372036854775807", "-9223372036854775808"};
    std::string body = R"({"columns":[{"name":"F","type":"float"}],"rows":[)";
    for (const char* real : reals) body += std::string(real == reals[0] ? "" : ",") + "[" + real + "]";
    body += "]}";
    const wire::Rows floats = wire::Rows::decode(body);
    for (std::size_t row = 0; row < std::size(reals); ++row) {
        double expected = 0;
        std::from_chars(reals[row], reals[row] + std::strlen(reals[row]), expected);
        EXPECT_EQ(floats.real(row, 0), expected) << reals[row];
        EXPECT_EQ(std::signbit(floats.real(row, 0)), std::signbit(expected)) << reals[row];
    }
    body = R"({"columns":[{"name":"N","type":"integer"}],"rows":[)";
    for (const char* integer : integers) body += std::string(integer == integers[0] ? "" : ",") + "[" + integer + "]";
    body += "]}";
    const wire::Rows whole = wire::Rows::decode(body);
    for (std::size_t row = 0; row < std::size(integers); ++row)
        EXPECT_EQ(whole.integer(row, 0), std::stoll(integers[row])) << integers[row];
    for (const char* refused : {"01", "-", "1.5", "1e3", "99999999999999999999"})
        EXPECT_THROW(wire::Rows::decode(R"({"columns":[{"name":"N","type":"integer"}],"rows":[[)" +
                                        std::string(refused) + "]]}"),
                     wire::Error)
            << refused;
}

// Rows as the server writes them, all but one: `odd` replaces the cells of
// row 301 of 600 (0-based 300), and `plain` the cells of every other row.
std::string bodyWithOddRow(const std::string& odd, const std::string& plain = R"(7,0.25,"Ann","2026-12-20T06:30:15.250")") {
    std::string body = R"({"columns":[{"name":"N","type":"integer"},{"name":"F","type":"float"},)"
                       R"({"name":"S","type":"string"},{"name":"T","type":"datetime"}],"rows":[)";
    for (int row = 0; row < 600; ++row) body += std::string(row ? "," : "") + "[" + (row == 300 ? odd : plain) + "]";
    return body + "]}";
}

// The fast reader takes only rows of the writer's form; any other row is read
// the careful way, to the same cells as with blanks between all tokens.
TEST(RowsDecoder, RowsOfAnotherFormAreReadExactly) {
    for (const char* odd : {R"(7, 0.25,"Ann","2026-12-20T06:30:15.250")", R"(-0,-0,"A\"n\u00e9","2026-12-20T06:30:15.250")",
                            R"(9223372036854775807,1e-3,"x","2026-12-20T06:30:15.250")",
                            R"(null,1234567890123456789,null,null)", R"(1,0.1000000000000000055511151231257827,"é","2028-02-29T23:59:59.999")"}) {
        const std::string body = bodyWithOddRow(odd);
        std::string spaced;
        for (const char c : body) spaced += c == ',' ? std::string(" , ") : std::string(1, c);
        for (const std::size_t piece : {std::size_t{5}, std::size_t{1000}, body.size()})
            EXPECT_EQ(cellTexts(decodeInPieces(body, piece)), cellTexts(wire::Rows::decode(spaced))) << odd;
    }
}

// Deep in a long answer, where the fast reader meets it, a fault is named as
// the careful reader names it, and no row of the piece is kept as whole.
TEST(RowsDecoder, AFaultAmongPlainRowsIsNamedByItsRow) {
    const struct {
        const char* odd;
        const char* message;
    } cases[] = {
        {R"("7",0.25,"Ann","2026-12-20T06:30:15.250")", "row 301, column \"N\" (integer) does not hold"},
        {R"(7.5,0.25,"Ann","2026-12-20T06:30:15.250")", "row 301, column \"N\" (integer) does not hold"},
        {R"(99999999999999999999,0.25,"Ann","2026-12-20T06:30:15.250")", "(integer) does not hold"},
        {R"(7,1e999,"Ann","2026-12-20T06:30:15.250")", "row 301, column \"F\" (float) does not hold a finite number"},
        {R"(7,01,"Ann","2026-12-20T06:30:15.250")", "not valid JSON"},
        {R"(7,0.25,5,"2026-12-20T06:30:15.250")", "row 301, column \"S\" (string) does not hold a text"},
        {"7,0.25,\"A\xffn\",\"2026-12-20T06:30:15.250\"", "not valid JSON (a string that is not UTF-8"},
        {R"(7,0.25,"Ann","2026-12-20T24:30:15.250")", "row 301, column \"T\" (datetime) holds the malformed value"},
        {R"(7,0.25,"Ann","2026-02-30T06:30:15.250")", "holds the malformed value \"2026-02-30T06:30:15.250\""},
        {R"(7,0.25,"Ann")", "row 301 has 3 cells for 4 columns"},
        {R"(7,0.25,"Ann","2026-12-20T06:30:15.250",1)", "row 301 has more than 4 cells"},
        {R"(7,0.25,"Ann","2026-12-20T06:30:15.250"]],"rows":[[1)", "the key \"rows\" is given more than once"},
        {R"(7,0.25,nul,"2026-12-20T06:30:15.250")", "not valid JSON (an unknown word"},
    };
    for (const auto& [odd, message] : cases) {
        const std::string body = bodyWithOddRow(odd);
        for (const std::size_t piece : {std::size_t{7}, std::size_t{16384}, body.size()}) {
            try {
                decodeInPieces(body, piece);
                ADD_FAILURE() << "accepted " << odd;
            } catch (const wire::Error& error) {
                EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
            }
        }
    }
}

// A body cut anywhere in its last rows is refused, never taken as fewer rows.
TEST(RowsDecoder, ABodyCutShortIsRefusedWherever) {
    const std::string body = bodyWithOddRow(R"(8,0.5,"Bea","2026-12-21T07:00:00.000")");
    for (std::size_t cut = body.size() - 150; cut < body.size(); ++cut) {
        wire::RowsDecoder decoder;
        decoder.feed(std::string_view(body).substr(0, cut));
        EXPECT_THROW(decoder.finish(), wire::Error) << cut;
    }
}

// A date found valid is not checked again, but the next cell's is.
TEST(RowsDecoder, EachDateOfAColumnIsChecked) {
    const std::string head = R"({"columns":[{"name":"D","type":"date"},{"name":"T","type":"datetime"}],"rows":[)";
    EXPECT_NO_THROW(wire::Rows::decode(
        head + R"(["2028-02-29","2026-12-20T06:30:15.250"],["2028-02-29","2026-12-20T23:59:59.999"]]})"));
    for (const char* second : {R"(["2028-02-30","2026-12-20T06:30:15.250"])", R"(["2028-02-29","2026-12-20T24:00:00.000"])",
                               R"(["2028-02-29","2026-12-20T06:30:15"])", R"(["2028-02-29x","2026-12-20T06:30:15.250"])",
                               R"(["2028-02-29","2026-12-32T06:30:15.250"])"})
        EXPECT_THROW(wire::Rows::decode(head + R"(["2028-02-29","2026-12-20T06:30:15.250"],)" + second + "]}"),
                     wire::Error)
            << second;
}

}  // namespace
