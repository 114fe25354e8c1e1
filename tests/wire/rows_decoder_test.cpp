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
