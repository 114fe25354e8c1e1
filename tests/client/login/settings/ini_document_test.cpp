/*
 * Checks IniDocument both as a reader and as an editor of settings files. Text goes in through
 * parse, is looked up or changed by section and key, and comes back out through toText. A table of
 * small texts fixes the reading rules, while the editing tests start from one sample file and
 * compare the whole text afterwards. That comparison guards the main rule: lines that a change
 * does not concern keep their order, blanks and line breaks.
 */
#include "login/settings/ini_document.h"

#include <gtest/gtest.h>

#include <stdexcept>

using login_settings::IniDocument;

namespace {

struct LookupCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores only.
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    // An empty string stands for a missing section, a missing key and an empty value alike; the
    // comparison does not tell them apart.
    const char* expected;
};

class IniLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(IniLookup, ReadsTheValue) {
    const LookupCase& c = GetParam();
    const IniDocument document = IniDocument::parse(QString::fromUtf8(c.text));
    EXPECT_EQ(document.value(QString::fromUtf8(c.section), QString::fromUtf8(c.key)), QString::fromUtf8(c.expected));
}

// The first equals sign ends the key, so "Parameters=AUTOLOGIN=190 DEBUG" keeps the second one in
// its value. Of two equal keys the first counts, yet a section that appears again is searched as
// well, which is how B is found. A key below a commented header belongs to no section and is not
// found.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniLookup,
    testing::Values(
        LookupCase{"Plain", "[Defaults]\nUsername=bob\n", "Defaults", "Username", "bob"},
        LookupCase{"SectionAndKeyIgnoreCase", "[DEFAULTS]\nuserNAME=bob\n", "defaults", "USERNAME", "bob"},
        LookupCase{"BlanksAroundEverything", "  [ Defaults ]  \n \t Username  =  bob smith \t\n", "Defaults",
                   "Username", "bob smith"},
        LookupCase{"BlanksInsideKeyKept", "[Databases]\nDatabase 0=DEMO\n", "Databases", "Database 0", "DEMO"},
        LookupCase{"ValueWithEquals", "[Defaults]\nParameters=AUTOLOGIN=190 DEBUG\n", "Defaults", "Parameters",
                   "AUTOLOGIN=190 DEBUG"},
        LookupCase{"CommentedKey", "[Defaults]\n;Username=old\n", "Defaults", "Username", ""},
        LookupCase{"CommentBesideKey", "[Defaults]\n  ; Username=old\nUsername=new\n", "Defaults", "Username", "new"},
        LookupCase{"CommentedHeader", ";[Defaults]\nUsername=bob\n", "Defaults", "Username", ""},
        LookupCase{"HeaderWithComment", "[Defaults] ; main\nUsername=bob\n", "Defaults", "Username", "bob"},
        LookupCase{"MissingKey", "[Defaults]\nUsername=bob\n", "Defaults", "Password", ""},
        LookupCase{"MissingSection", "[Defaults]\nUsername=bob\n", "Databases", "Username", ""},
        LookupCase{"KeyOfAnotherSection", "[Databases]\nUsername=bob\n[Defaults]\n", "Defaults", "Username", ""},
        LookupCase{"KeyBeforeAnyHeader", "Username=bob\n[Defaults]\n", "Defaults", "Username", ""},
        LookupCase{"EmptyValue", "[Defaults]\nUsername=\n", "Defaults", "Username", ""},
        LookupCase{"WindowsLineBreaks", "[Defaults]\r\nUsername=bob\r\nDatabase=DEMO\r\n", "Defaults", "Database",
                   "DEMO"},
        LookupCase{"NoFinalLineBreak", "[Defaults]\nUsername=bob", "Defaults", "Username", "bob"},
        LookupCase{"SectionRepeated", "[Defaults]\nA=1\n[Other]\n[defaults]\nB=2\n", "Defaults", "B", "2"},
        LookupCase{"FirstOfTwoKeysWins", "[Defaults]\nA=1\nA=2\n", "Defaults", "A", "1"},
        LookupCase{"EmptyText", "", "Defaults", "Username", ""}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

// Holds the things an edit must not disturb: comments, blank lines, a section the program does not
// know, a line that is no key, and uneven blanks around an equals sign.
const QString kFile = QStringLiteral(
    "; written by hand\r\n"
    "[Defaults]\r\n"
    "username = bob \r\n"
    "Database=DEMO\r\n"
    "\r\n"
    "[Unknown Section]\r\n"
    "Colour=green\r\n"
    "not a key line\r\n"
    "\r\n"
    "[Databases]\r\n"
    "; the list\r\n"
    "Database 0=DEMO\r\n"
    "Database 1=OLD\r\n"
    "\r\n"
    "[Defaults-190-Labour]\r\n"
    "WorkerList=2\r\n");

TEST(IniDocument, WritesAnUnchangedFileBackAsItWas) { EXPECT_EQ(IniDocument::parse(kFile).toText(), kFile); }

// UTF-16 files may hold a lone surrogate; the lines around it stay lines.
TEST(IniDocument, ReadsTheLinesAroundALoneSurrogate) {
    // 0xDC00 is the second half of a surrogate pair without its first half. The comparison at the
    // end shows that it is written back as it was and not replaced.
    const QString text =
        QStringLiteral("[Defaults]\r\nNote=") + QChar(0xDC00) + QStringLiteral("\r\nDatabase=DEMO\r\n");
    const IniDocument document = IniDocument::parse(text);
    EXPECT_EQ(document.value(QStringLiteral("Defaults"), QStringLiteral("Database")), QStringLiteral("DEMO"));
    EXPECT_EQ(document.toText(), text);
}

TEST(IniDocument, ChangesKeysWhereTheyStandAndAddsNewOnesAtTheEndOfTheirSection) {
    IniDocument document = IniDocument::parse(kFile);
    // The line keeps the file's own spelling "username" but loses the blanks around the equals
    // sign. The blanks in the value are written as given and trimmed on reading, so value()
    // returns "alice".
    document.setValue(QStringLiteral("DEFAULTS"), QStringLiteral("Username"), QStringLiteral("  alice  "));
    // A new key goes below the last key of its section, before the blank line that follows it. A
    // section that does not exist yet is added at the end of the file.
    document.setValue(QStringLiteral("Defaults"), QStringLiteral("Password"), QStringLiteral("x"));
    document.setValue(QStringLiteral("New"), QStringLiteral("Key"), QStringLiteral("1"));

    QString expected = kFile;
    expected.replace(QStringLiteral("username = bob \r\nDatabase=DEMO\r\n"),
                     QStringLiteral("username=  alice  \r\nDatabase=DEMO\r\nPassword=x\r\n"));
    expected += QStringLiteral("[New]\r\nKey=1\r\n");
    EXPECT_EQ(document.toText(), expected);
    EXPECT_EQ(document.value(QStringLiteral("Defaults"), QStringLiteral("Username")), QStringLiteral("alice"));
}

TEST(IniDocument, ReplacesASectionInItsPlace) {
    // The appended section has the same name in other letters. Replacing writes the new entries at
    // the first one and removes the second, so "Database 7" cannot turn up in a later lookup. The
    // comment inside the section goes too; the blank line after it stays.
    IniDocument document = IniDocument::parse(kFile + QStringLiteral("[databases]\r\nDatabase 7=STALE\r\n"));
    document.replaceSection(QStringLiteral("Databases"), {{QStringLiteral("Database 0"), QStringLiteral("NEW")}});

    QString expected = kFile;
    expected.replace(QStringLiteral("; the list\r\nDatabase 0=DEMO\r\nDatabase 1=OLD\r\n"),
                     QStringLiteral("Database 0=NEW\r\n"));
    EXPECT_EQ(document.toText(), expected);
    EXPECT_EQ(document.value(QStringLiteral("Databases"), QStringLiteral("Database 7")), QString());
}

TEST(IniDocument, RefusesValuesThatWouldAddLines) {
    IniDocument document = IniDocument::parse(kFile);
    // Written out, this value would end its line early and open a [Databases] section in the
    // middle of the defaults. A lone carriage return is refused in the same way.
    EXPECT_THROW(
        document.setValue(QStringLiteral("Defaults"), QStringLiteral("Username"), QStringLiteral("bob\n[Databases]")),
        std::invalid_argument);
    EXPECT_THROW(
        document.replaceSection(QStringLiteral("Databases"), {{QStringLiteral("Database 0"), QStringLiteral("A\rB")}}),
        std::invalid_argument);
    // The values are checked before anything is changed, so after both refusals the document still
    // equals the sample.
    EXPECT_EQ(document.toText(), kFile);
}

}  // namespace
