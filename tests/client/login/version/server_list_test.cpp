/*
 * Runs parseServerList over a table of texts and compares the records it yields, in order, with
 * the expected ones. Each row of the table becomes a test of its own, and PrintTo makes a mismatch
 * readable.
 */
#include "login/version/server_list.h"

#include <gtest/gtest.h>

#include <ostream>

// gtest finds this overload through the argument's type, so it stands outside the anonymous
// namespace.
void PrintTo(const ServerRecord& record, std::ostream* out) {
    *out << "{" << record.code.toStdString() << "|" << record.name.toStdString() << "|"
         << record.serverOne.toStdString() << "|" << record.serverTwo.toStdString() << "}";
}

namespace {

// Code in capitals and servers in lower case, the form parsing ends in: "@abc" with "ALPHA1:56765"
// has to equal this record as well.
const ServerRecord kAbc{"ABC", "Alpha Growers", "alpha1:56765", "alpha2:56787"};
const ServerRecord kDef{"DEF", "Delta Farms", "delta1:56765", "delta2:56787"};

struct Case {
    const char* name;
    const char* text;
    QVector<ServerRecord> records;
};

class ParseServerList : public testing::TestWithParam<Case> {};

TEST_P(ParseServerList, YieldsTheRecords) {
    EXPECT_EQ(parseServerList(QString::fromUtf8(GetParam().text)), GetParam().records);
}

// The two markers are not treated alike: without @START the records are still read, but without
// @END the result is empty, even when whole records came before. An @END at the very beginning
// also gives nothing, whatever follows it. Only the first three commas of a record separate
// fields, so "alpha2:56787,spare" stays together as the fourth. The lambda turns each name into
// part of the test's name, so names must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseServerList,
    testing::Values(
        Case{"Example",
             "@START\n@ABC,Alpha Growers,alpha1:56765,alpha2:56787\n@DEF,Delta Farms,delta1:56765,delta2:56787\n@END\n",
             {kAbc, kDef}},
        Case{"CrLfLineBreaks", "@START\r\n@ABC,Alpha Growers,alpha1:56765,alpha2:56787\r\n@END\r\n", {kAbc}},
        Case{"RecordDirectlyBeforeEnd", "@START\n@ABC,Alpha Growers,alpha1:56765,alpha2:56787@END", {kAbc}},
        Case{"NoStart",
             "@ABC,Alpha Growers,alpha1:56765,alpha2:56787\n@DEF,Delta Farms,delta1:56765,delta2:56787\n@END",
             {kAbc, kDef}},
        Case{"TextBeforeStart", "\xEF\xBB\xBF\n@START\n@ABC,Alpha Growers,alpha1:56765,alpha2:56787\n@END", {kAbc}},
        Case{"OnlyStartAndLineBreaks", "@START\n\n\r\n\n", {}},
        Case{"NoEnd", "@START\n@ABC,Alpha Growers,alpha1:56765,alpha2:56787\n@DEF,Delta Farms,d1:1,d2:2\n", {}},
        Case{"EndWithinTheFirstFourCharacters", "@END\n@ABC,Alpha Growers,alpha1:56765,alpha2:56787\n", {}},
        Case{"Empty", "", {}},
        Case{"CodeUpperServersLower", "@START\n@abc,Alpha Growers,ALPHA1:56765,Alpha2:56787\n@END", {kAbc}},
        Case{"BlanksAroundFields", "@START\n@ ABC , Alpha Growers , alpha1:56765 , alpha2:56787 \n@END", {kAbc}},
        Case{"MissingFieldsStayEmpty", "@START\n@GHI,Gamma\n@END", {ServerRecord{"GHI", "Gamma", "", ""}}},
        Case{"FourthFieldKeepsFurtherCommas",
             "@START\n@ABC,Alpha Growers,alpha1:56765,alpha2:56787,spare\n@END",
             {ServerRecord{"ABC", "Alpha Growers", "alpha1:56765", "alpha2:56787,spare"}}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
