/*
 * Checks the JSON bodies of the wire protocol: parameter lists, and the small bodies for results,
 * sessions and errors. Valid values are encoded and decoded again and must come back equal;
 * malformed bodies must raise wire::Error with a message that names the problem. The malformed
 * cases are a table run through one parameterized test.
 */
#include "wire/json.h"

#include <gtest/gtest.h>

namespace {

using wire::Param;
using wire::Type;
using wire::Value;

TEST(Params, EveryTypeAndNullRoundTrips) {
    // The length is given because the first byte is NUL: without it the string would end there and
    // be empty. The 7 bytes also hold 0xFF, which is not valid UTF-8, and a quote and a backslash,
    // which JSON escapes.
    std::string blob("\0\x01\xff\"\\ab", 7);
    // Values that a careless encoding would change: the 64-bit limits, which do not both survive a
    // trip through a double, fractions and tiny numbers, and text with quotes, a line break and
    // accents. An empty blob and a null must stay different, and a null keeps its type.
    const std::vector<Param> params{
        {"NAME", Value::string("O'Brien \"x\" \\ \n é")},
        {"WIDE", Value::string("Ünïcødé ✓", Type::WideString)},
        {"MIN", Value::integer(INT64_MIN)},
        {"MAX", Value::integer(INT64_MAX)},
        {"RATE", Value::real(0.1)},
        {"TINY", Value::real(-1.5e-300)},
        {"DAY", Value::date("2026-12-20")},
        {"STAMP", Value::dateTime("2026-12-20T07:05:09.123")},
        {"AT", Value::time("07:05:09")},
        {"PHOTO", Value::blob(blob)},
        {"EMPTY", Value::blob("")},
        {"NONE", Value::null(Type::Date)},
        {"", Value::integer(5)},
    };
    EXPECT_EQ(wire::decodeParams(wire::encodeParams(params)), params);
}

TEST(Params, PositionalParamsCarryNoName) {
    // The whole text is compared, so this also fixes the order of the keys and the absence of
    // spaces.
    const std::string body = wire::encodeParams({{"", Value::string("DEMO")}});
    EXPECT_EQ(body, R"({"params":[{"type":"string","value":"DEMO"}]})");
}

TEST(Params, FloatAcceptsWholeNumbers) {
    // JSON writes 3 without a fraction, so a parser may take it for an integer; the declared type
    // must decide, giving the real 3.0.
    const auto params = wire::decodeParams(R"({"params":[{"type":"float","value":3}]})");
    EXPECT_EQ(params.at(0).value, Value::real(3.0));
}

// A body to refuse and a part of the message expected for it. Only a part is compared, so the rest
// of the wording may change.
struct Malformed {
    const char* body;
    const char* messagePart;
};

class MalformedParams : public testing::TestWithParam<Malformed> {};

TEST_P(MalformedParams, AreRefusedWithAClearMessage) {
    try {
        wire::decodeParams(GetParam().body);
        // Reached only when decoding did not throw. An exception of another type is not caught
        // here, and GoogleTest reports it as a failure.
        FAIL() << "accepted " << GetParam().body;
    } catch (const wire::Error& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().messagePart), std::string::npos) << error.what();
    }
}

// Cases run from the outside in: the JSON itself, the "params" array, each parameter's keys, then
// its value. Messages count parameters from 1, so the 5 in [5] is parameter 1, and give the name
// where there is one, as in "(N)". 9223372036854775808 is one more than the largest 64-bit
// integer, and "abc" is not a multiple of four characters, as padded Base64 is. The last three
// repeat a key, which many JSON parsers accept silently by keeping one of the values.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedParams,
    testing::Values(Malformed{"", "not valid JSON"}, Malformed{"{\"params\":[", "not valid JSON"},
                    Malformed{"[]", "not a JSON object"}, Malformed{"{}", "no array \"params\""},
                    Malformed{R"({"params":{}})", "no array \"params\""},
                    Malformed{R"({"params":[5]})", "parameter 1 is not a JSON object"},
                    Malformed{R"({"params":[{"value":1}]})", "no \"type\""},
                    Malformed{R"({"params":[{"type":"int","value":1}]})", "unknown type \"int\""},
                    Malformed{R"({"params":[{"type":"integer"}]})", "no \"value\""},
                    Malformed{R"({"params":[{"name":7,"type":"integer","value":1}]})", "name"},
                    Malformed{R"({"params":[{"name":"N","type":"integer","value":"1"}]})", "(N) must be integer"},
                    Malformed{R"({"params":[{"type":"integer","value":1.5}]})", "must be integer"},
                    Malformed{R"({"params":[{"type":"integer","value":9223372036854775808}]})", "out of the 64-bit"},
                    Malformed{R"({"params":[{"type":"integer","value":true}]})", "must be integer"},
                    Malformed{R"({"params":[{"type":"float","value":"1"}]})", "must be float"},
                    Malformed{R"({"params":[{"type":"string","value":5}]})", "must be string"},
                    Malformed{R"({"params":[{"type":"date","value":"20-12-2026"}]})", "yyyy-MM-dd"},
                    Malformed{R"({"params":[{"type":"datetime","value":"2026-12-20"}]})", "yyyy-MM-ddTHH:mm:ss.zzz"},
                    Malformed{R"({"params":[{"type":"time","value":"7:00"}]})", "HH:mm:ss"},
                    Malformed{R"({"params":[{"type":"blob","value":"abc"}]})", "Base64"},
                    Malformed{R"({"params":[],"params":[{"type":"integer","value":1}]})",
                              "gives the key \"params\" more than once"},
                    Malformed{R"({"params":[{"type":"integer","value":1,"value":2}]})",
                              "gives the key \"value\" more than once"},
                    Malformed{R"({"params":[{"name":"A","type":"integer","value":1,"name":"B"}]})",
                              "gives the key \"name\" more than once"}));

TEST(Params, OversizedBodyIsRefusedBeforeParsing) {
    const std::string body(wire::kMaxBodyBytes + 1, ' ');
    EXPECT_THROW(wire::decodeParams(body), wire::Error);
}

TEST(Params, InvalidUtf8TextIsRefusedOnEncode) {
    // 0xFF and 0xFE occur nowhere in UTF-8, so JSON text cannot hold them; bytes like these have
    // to go as a blob.
    EXPECT_THROW(wire::encodeParams({{"N", Value::string("\xff\xfe")}}), wire::Error);
}

TEST(SmallBodies, RoundTripAndRefuseWhatTheyDoNotHold) {
    EXPECT_EQ(wire::decodeResult(wire::encodeResult("Passed.")), "Passed.");
    EXPECT_EQ(wire::decodeSession(wire::encodeSession("abc")), "abc");
    EXPECT_EQ(wire::decodeError(wire::encodeError("Auth \"x\"")), "Auth \"x\"");
    // decodeError() returns a body that is not JSON unchanged, so a plain HTML error page still
    // gives a readable message. The result and session decoders throw instead.
    EXPECT_EQ(wire::decodeError("<html>Bad Gateway</html>"), "<html>Bad Gateway</html>");
    EXPECT_THROW(wire::decodeResult(R"({"result":5})"), wire::Error);
    EXPECT_THROW(wire::decodeResult(R"({"error":"x"})"), wire::Error);
    // An empty token is refused even though the JSON is well formed.
    EXPECT_THROW(wire::decodeSession(R"({"session":""})"), wire::Error);
    EXPECT_THROW(wire::decodeSession("garbage"), wire::Error);
}

}  // namespace
