/*
 * Feeds a RowSetModel from canned JSON answers and checks the headers, cell texts and row
 * backgrounds a Qt view would get. The fixture opens a RowSet against a canned peer; the tests set
 * columns or a background callback, call load, then read through index and data. Column settings
 * take effect at load, which is also when a bad column name raises.
 */
#include "remote/row_set_model.h"
#include "remote/providers.h"
#include "remote/remote_error.h"

#include "canned_provider.h"

#include <gtest/gtest.h>

#include <QColor>

namespace {

const char* kPunches = R"({"columns":[
    {"name":"PUNCH","type":"integer"},{"name":"ACTIVITYNAME","type":"string"},
    {"name":"HOURS","type":"float"},{"name":"VOIDED","type":"integer"}],
  "rows":[[1,"Picking",1.5,0],[2,"Pruning",null,1]]})";

class Model : public ::testing::Test {
protected:
    void SetUp() override {
        peer_.aim(connection_);
        connection_.open();
        OpenProvider(rows_, "PUNCHES", {});
    }

    static QString text(const RowSetModel& model, int row, int column) {
        return model.data(model.index(row, column)).toString();
    }

    CannedProvider peer_{
        {{"PUNCHES", kPunches}, {"OTHER", R"({"columns":[{"name":"X","type":"integer"}],"rows":[[9]]})"}}};
    RemoteConnection connection_;
    RowSet rows_{connection_};
    RowSetModel model_;
};

TEST_F(Model, ShowsEveryColumnByDefault) {
    model_.load(rows_);
    ASSERT_EQ(model_.rowCount(), 2);
    ASSERT_EQ(model_.columnCount(), 4);
    EXPECT_EQ(model_.headerData(1, Qt::Horizontal).toString(), "ACTIVITYNAME");
    EXPECT_EQ(text(model_, 0, 0), "1");
    EXPECT_EQ(text(model_, 0, 1), "Picking");
    EXPECT_EQ(text(model_, 0, 2), "1.5");
    EXPECT_EQ(text(model_, 1, 2), "");
}

TEST_F(Model, ChosenColumnsHeadersTextsAndRowBackground) {
    // The lower-case name still finds ACTIVITYNAME, and the empty header falls back to the
    // column's name, HOURS. The callback replaces the default text, so 1.5 shows as 1.50.
    model_.setColumns(
        {{"activityname", "Activity"}, {"HOURS", "", [](const wire::Rows& rows, std::size_t row, std::size_t column) {
                                            return QString::number(rows.real(row, column), 'f', 2);
                                        }}});
    // VOIDED is not among the shown columns, so the callback finds it in the wire rows itself. Row
    // 0 holds 0 and yields an invalid QVariant, meaning no background; row 1 holds 1 and yields
    // red.
    model_.setRowBackground([](const wire::Rows& rows, std::size_t row) -> QVariant {
        return rows.integer(row, static_cast<std::size_t>(rows.columnIndex("VOIDED"))) ? QColor(Qt::red) : QVariant();
    });
    model_.load(rows_);
    ASSERT_EQ(model_.columnCount(), 2);
    EXPECT_EQ(model_.headerData(0, Qt::Horizontal).toString(), "Activity");
    EXPECT_EQ(model_.headerData(1, Qt::Horizontal).toString(), "HOURS");
    EXPECT_EQ(text(model_, 1, 0), "Pruning");
    EXPECT_EQ(text(model_, 0, 1), "1.50");
    EXPECT_FALSE(model_.data(model_.index(0, 0), Qt::BackgroundRole).isValid());
    EXPECT_EQ(model_.data(model_.index(1, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
}

TEST_F(Model, KeepsItsRowsUntilLoadedAgain) {
    model_.load(rows_);
    // Reopening replaces what rows_ holds, yet the model keeps showing Pruning until the next
    // load.
    OpenProvider(rows_, "OTHER", {});
    EXPECT_EQ(text(model_, 1, 1), "Pruning");
    model_.load(rows_);
    EXPECT_EQ(model_.columnCount(), 1);
    EXPECT_EQ(text(model_, 0, 0), "9");
    rows_.Close();
    model_.load(rows_);
    EXPECT_EQ(model_.rowCount(), 0);
}

TEST_F(Model, AMissingColumnRaisesAndKeepsWhatWasShown) {
    model_.load(rows_);
    model_.setColumns({{"NOSUCH", "Gone"}});
    // The failed load leaves the earlier four columns standing, although the setting now names
    // just one.
    EXPECT_THROW(model_.load(rows_), RemoteError);
    EXPECT_EQ(model_.columnCount(), 4);
}

}  // namespace
