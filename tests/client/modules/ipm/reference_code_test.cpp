// The reference codes as documented: the examples table in docs is the test.
#include "modules/ipm/reference_code.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Reads number and code pairs from the Markdown table. A file that cannot be opened gives an empty
// list, which the caller has to reject.
std::vector<std::pair<qint32, QString>> documentedExamples() {
    QFile file(QStringLiteral(ULMIRA_DOCS_DIR "/reference-codes.md"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(file.readAll());
    // Text before the Examples heading is dropped, so a similar table further up adds no rows.
    const QString examples = text.mid(text.indexOf(QStringLiteral("## Examples")));
    std::vector<std::pair<qint32, QString>> rows;
    // MultilineOption lets ^ and $ match at every line, not just at the ends of the text. Only
    // rows of exactly a number and a code match, so the table's header and separator lines fall
    // out by themselves.
    static const QRegularExpression row(QStringLiteral(R"(^\| (\d+) \| ([0-9A-Z]+) \|$)"), QRegularExpression::MultilineOption);
    for (auto match = row.globalMatch(examples); match.hasNext();) {
        const auto found = match.next();
        rows.emplace_back(found.captured(1).toInt(), found.captured(2));
    }
    return rows;
}

}  // namespace

TEST(ReferenceCode, DocumentedExamples) {
    const auto examples = documentedExamples();
    // Without this minimum, a missing file or a changed table layout would leave the loop nothing
    // to compare and the test would pass.
    ASSERT_GE(examples.size(), 10u) << "the examples table in docs/reference-codes.md was not found";
    for (const auto& [number, code] : examples) EXPECT_EQ(MakeReferenceCode(number), code) << number;
}

TEST(ReferenceCode, AlphabetHasNoLookAlikes) {
    const QString alphabet = QString::fromLatin1(reference_code::kAlphabet);
    ASSERT_EQ(alphabet.size(), 32);
    EXPECT_EQ(QSet<QChar>(alphabet.begin(), alphabet.end()).size(), 32);
    int digits = 0;
    for (QChar symbol : alphabet) {
        EXPECT_FALSE(QStringLiteral("01IO").contains(symbol)) << symbol.toLatin1();
        EXPECT_TRUE(symbol.isDigit() || symbol.isUpper()) << symbol.toLatin1();
        digits += symbol.isDigit() ? 1 : 0;
    }
    EXPECT_EQ(digits, 8);
}

// Neighbouring record numbers must never share a code inside the six-symbol span.
TEST(ReferenceCode, DistinctWithinTheSixDigitSpan) {
    QSet<QString> seen;
    // 33554432 is 32 to the fifth power, with 32 the size of the alphabet. The 4000 numbers tried
    // lie on both sides of it, where a lost leading symbol would show up as a repeated code.
    for (qint32 n = 33554432 - 2000; n < 33554432 + 2000; ++n) {
        const QString code = MakeReferenceCode(n);
        EXPECT_FALSE(seen.contains(code)) << n;
        seen.insert(code);
    }
    // Negative numbers are treated as 0 and so share its code.
    EXPECT_EQ(MakeReferenceCode(-5), MakeReferenceCode(0));
}
