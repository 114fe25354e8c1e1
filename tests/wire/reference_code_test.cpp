// The reference codes as documented: the examples table in docs is the test.
#include "wire/reference_code.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A file that cannot be opened leaves the text empty, and a missing heading ends the search. Both
// give an empty list, which the size check in the test below turns into a failure instead of a
// loop over nothing.
std::vector<std::pair<std::int32_t, std::string>> documentedExamples() {
    std::ifstream file(ULMIRA_DOCS_DIR "/reference-codes.md");
    std::stringstream text;
    text << file.rdbuf();
    const std::string all = text.str();
    const std::size_t examples = all.find("## Examples");
    if (examples == std::string::npos) return {};
    std::vector<std::pair<std::int32_t, std::string>> rows;
    // The whole line has to match, so the table's heading and rule lines are passed over, and so
    // is a row with extra cells or trailing blanks.
    static const std::regex row(R"(\| (\d+) \| ([0-9A-Z]+) \|)");
    std::istringstream lines(all.substr(examples));
    for (std::string line; std::getline(lines, line);) {
        std::smatch found;
        if (std::regex_match(line, found, row)) rows.emplace_back(std::stoi(found[1]), found[2]);
    }
    return rows;
}

}  // namespace

TEST(ReferenceCode, DocumentedExamples) {
    const auto examples = documentedExamples();
    ASSERT_GE(examples.size(), 10u) << "the examples table in docs/reference-codes.md was not found";
    for (const auto& [number, code] : examples) EXPECT_EQ(MakeReferenceCode(number), code) << number;
}

TEST(ReferenceCode, AlphabetHasNoLookAlikes) {
    const std::string alphabet = wire::kReferenceAlphabet;
    ASSERT_EQ(alphabet.size(), 32u);
    EXPECT_EQ(std::set<char>(alphabet.begin(), alphabet.end()).size(), 32u);
    int digits = 0;
    for (const char symbol : alphabet) {
        EXPECT_EQ(std::string("01IO").find(symbol), std::string::npos) << symbol;
        EXPECT_TRUE((symbol >= '2' && symbol <= '9') || (symbol >= 'A' && symbol <= 'Z')) << symbol;
        digits += symbol >= '2' && symbol <= '9' ? 1 : 0;
    }
    EXPECT_EQ(digits, 8);
}

// Neighbouring record numbers must never share a code inside the six-symbol span.
TEST(ReferenceCode, DistinctWithinTheSixDigitSpan) {
    std::set<std::string> seen;
    // 33554432 is 32 to the fifth power, and the 4000 numbers lie on both sides of it.
    for (std::int32_t n = 33554432 - 2000; n < 33554432 + 2000; ++n) {
        EXPECT_TRUE(seen.insert(MakeReferenceCode(n)).second) << n;
    }
    EXPECT_EQ(MakeReferenceCode(-5), MakeReferenceCode(0));
}
