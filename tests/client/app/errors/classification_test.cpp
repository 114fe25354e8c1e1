#include "app/errors/error_classification.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* message;
    bool expected;
};

class ClassifyError : public testing::TestWithParam<Case> {};

TEST_P(ClassifyError, SortsByTheKnownTexts) {
    EXPECT_EQ(errors::classifyError(QString::fromUtf8(GetParam().message)), GetParam().expected) << GetParam().message;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClassifyError,
    testing::Values(Case{"Value out of bounds.", true}, Case{"Value out of b", true}, Case{"Value out of band", true},
                    Case{"Invalid Date.", true}, Case{"   Invalid Date.", true}, Case{"Invalid Dark mode", true},
                    Case{"[IBM][CLI Driver][DB2/LINUX] SQL0803N  One or more values are duplicates.", true},
                    Case{"[IBM][CLI Driver][DB2/LINUXX8664] SQL0803N  Duplicate key.", true},
                    Case{"[IBM][CLI Driver][DB2/NT] SQL0803N  Duplicate key.", true},
                    Case{"[IBM][CLI Driver][DB2/LINUX] SQL0407N  Assignment of a NULL value.", true},
                    Case{"[IBM][CLI Driver][DB2/LINUXX8664] SQL0407N  Assignment of a NULL value.", true},
                    Case{"[IBM][CLI Driver][DB2/NT] SQL0407N  Assignment of a NULL value.", true},
                    Case{"[IBM][CLI Driver] CLI0108E  Communication link failure. SQLSTATE=40003", true},
                    Case{"  [IBM][CLI Driver] CLI0108E  Communication link failure. SQLSTATE=40003 (retry)", true},
                    Case{"Connect failed: SQL30082N Security processing failed.", true},
                    Case{"Login: USERNAME AND/OR PASSWORD INVALID", true},
                    // Begins-with tests are anchored, exact and case-sensitive.
                    Case{"[IBM][CLI Driver][DB2/AIX64] SQL0803N  Duplicate key.", false},
                    Case{"[IBM][CLI Driver][DB2/NT] SQL0911N  Deadlock.", false}, Case{"Error: Invalid Date.", false},
                    Case{"invalid date.", false}, Case{"Value Out of bounds.", false},
                    Case{"[IBM][CLI Driver] CLI0108E Communication link failure. SQLSTATE=40003", false},  // one blank
                    // Contains-tests are case-sensitive too.
                    Case{"username and/or password invalid", false}, Case{"sql30082n", false},
                    Case{"Access violation at address 00000000", false}, Case{"Error notification generated.", false},
                    Case{"", false}));

}  // namespace
