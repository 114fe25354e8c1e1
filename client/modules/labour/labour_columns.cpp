/*
 * Describes the labour grids as tables of columns and turns raw row cells into the text, tint and
 * widths a person sees. A table entry names a column of the rows and may carry a function that
 * builds the cell's text, from that cell or from several others of the same row. Cells are looked
 * up by column name, so the order in which a provider sends its columns does not matter. The
 * position of a column within a table does matter, because the header's index constants and
 * shareWidth's `wide` count along it.
 */
#include "modules/labour/labour_columns.h"

#include "app/style.h"
#include "remote/wire_qt.h"

#include <QHeaderView>
#include <QLocale>
#include <QTableView>

#include <algorithm>

namespace labour_columns {
namespace {

// "HH:mm" of a time of day: seconds do not fit the column and nobody punches by them.
QString shortTimeText(const wire::Rows& rows, std::size_t row, std::size_t column) {
    // Cuts the text without parsing it: "07:30:15" becomes "07:30", and an empty cell stays empty.
    return remote::cellText(rows, row, column).left(5);
}

// The columns punches() and history() both start with. ACTIVITYNAME stands at index 2, which
// kPunchActivityName relies on in both grids; a column put in before it would move the index.
std::vector<GridColumnSpec> workColumns() {
    return {{QStringLiteral("STARTTIME"), QStringLiteral("Started"), 70, true, shortTimeText},
            {QStringLiteral("ACTIVITY"), QStringLiteral("A#"), 40, true},
            {QStringLiteral("ACTIVITYNAME"), QStringLiteral("Activity"), 100, true},
            {QStringLiteral("GHNAME"), QStringLiteral("GH"), 40, true},
            {QStringLiteral("PHNAME"), QStringLiteral("Locn"), 70, true},
            {QStringLiteral("PATH"), QStringLiteral("Path"), 40, true}};
}

// A date-time cell as "Dec-21 14:05": the day matters when a change came later.
QString dayAndMinute(const wire::Rows& rows, std::size_t row, std::size_t column) {
    const QDateTime at = remote::dateTimeFromText(remote::cellText(rows, row, column));
    return at.isValid() ? QLocale().toString(at, QStringLiteral("MMM-dd HH:mm")) : QString();
}

// Who changed the punch last and when: the time alone on the punch's own day.
QString changedText(const wire::Rows& rows, std::size_t row, std::size_t) {
    // Without a name the cell stays empty, even if the row has a change time.
    const QString who = cellOf(rows, row, "CHANGEDBY").trimmed();
    if (who.isEmpty()) return {};
    const QDateTime when = remote::dateTimeFromText(cellOf(rows, row, "CHANGED"));
    // The punch's own day decides the form: for a punch of Dec-21, a change that day at 14:05 ends
    // in "14:05", and one made the next day ends in "Dec-22".
    const QDate day = remote::dateTimeFromText(cellOf(rows, row, "STARTING")).date();
    return who + QLatin1Char(' ') +
           QLocale().toString(when, when.date() == day ? QStringLiteral("HH:mm") : QStringLiteral("MMM-dd"));
}

QString actionText(const wire::Rows& rows, std::size_t row, std::size_t column) {
    static const struct {
        const char* action;
        const char* text;
    } actions[] = {{"ADD", "Added"}, {"VOID", "Voided"}, {"RESTORE", "Restored"}, {"CHANGE", "Changed"}};
    // The match is exact, capitals included; a code not in the table is shown as it came.
    const QString action = remote::cellText(rows, row, column);
    for (const auto& known : actions)
        if (action == QLatin1String(known.action)) return QLatin1String(known.text);
    return action;
}

// A punch as the audit row had it before or after: "07:30 A# 120", "voided" when it was.
RowSetModel::CellText punchState(const char* starting, const char* activity, const char* type) {
    // The function keeps the three pointers, not copies of the names, so they must outlive the
    // grid's model; string literals do. It ignores the column it is called for and reads its cells
    // by name.
    return [=](const wire::Rows& rows, std::size_t row, std::size_t) {
        const QString at = minuteOf(rows, row, starting);
        // The start time decides whether there was a punch on this side; without it the whole cell
        // is empty, whatever the activity says.
        if (at.isEmpty()) return QString();
        QString text = at + QStringLiteral(" A# ") + cellOf(rows, row, activity);
        if (cellOf(rows, row, type).startsWith(QLatin1Char('-'))) text += QStringLiteral(" voided");
        return text;
    };
}

}  // namespace

QString cellOf(const wire::Rows& rows, std::size_t row, const char* column) {
    // A missing column gives a negative index, which must be caught before the cast turns it into
    // a huge one.
    const int index = rows.columnIndex(column);
    return index < 0 ? QString() : remote::cellText(rows, row, static_cast<std::size_t>(index));
}

QString minuteOf(const wire::Rows& rows, std::size_t row, const char* column) {
    const QDateTime at = remote::dateTimeFromText(cellOf(rows, row, column));
    // Text that does not parse as a date-time gives an empty string too, so callers can test for
    // emptiness alone.
    return at.isValid() ? at.time().toString(QStringLiteral("HH:mm")) : QString();
}

const std::vector<GridColumnSpec>& workers() {
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<GridColumnSpec> table{{QStringLiteral("EMPLOYEE"), QStringLiteral("W#"), 50, true},
                                                   {QStringLiteral("NAME"), QStringLiteral("Name"), 158, true},
                                                   {QStringLiteral("HOURS_WORKED"), QStringLiteral("Hours"), 50, true}};
    return table;
}

const std::vector<GridColumnSpec>& punches() {
    // The function is called on the spot, so the table can be put together in steps and still be
    // const.
    static const std::vector<GridColumnSpec> table = [] {
        std::vector<GridColumnSpec> columns = workColumns();
        columns.push_back({QStringLiteral("CHANGEDBY"), QStringLiteral("Changed"), 100, true, changedText});
        return columns;
    }();
    return table;
}

const std::vector<GridColumnSpec>& history() {
    static const std::vector<GridColumnSpec> table = [] {
        std::vector<GridColumnSpec> columns = workColumns();
        columns.push_back({QStringLiteral("HOURS_WORKED"), QStringLiteral("Hours"), 75, true});
        return columns;
    }();
    return table;
}

const std::vector<GridColumnSpec>& notes() {
    static const std::vector<GridColumnSpec> table{{QStringLiteral("NOTEDATE"), QStringLiteral("Date"), 100, true},
                                                   {QStringLiteral("MODIFIER"), QStringLiteral("From"), 125, true}};
    return table;
}

const std::vector<GridColumnSpec>& punchHistory() {
    // The Before and After columns are placed by their start time, but their text is drawn from
    // three cells of the row. COMMENT must stay at index 6 for kHistoryComment.
    static const std::vector<GridColumnSpec> table{
        {QStringLiteral("STAMP"), QStringLiteral("When"), 95, true, dayAndMinute},
        {QStringLiteral("USERNAME"), QStringLiteral("Who"), 70, true},
        {QStringLiteral("ACTION"), QStringLiteral("What"), 70, true, actionText},
        {QStringLiteral("BEFORE_STARTING"), QStringLiteral("Before"), 110, true,
         punchState("BEFORE_STARTING", "BEFORE_ACTIVITY", "BEFORE_TIMETYPE")},
        {QStringLiteral("AFTER_STARTING"), QStringLiteral("After"), 110, true,
         punchState("AFTER_STARTING", "AFTER_ACTIVITY", "AFTER_TIMETYPE")},
        {QStringLiteral("REASON"), QStringLiteral("Reason"), 130, true},
        {QStringLiteral("COMMENT"), QStringLiteral("Comment"), 120, true}};
    return table;
}

void setUpLabourGrid(QTableView* grid) {
    style::setStyleLookup(grid, QStringLiteral("stgDatabasesStyle1"));
    // The column widths are narrow: a smaller font and tight header cells fit them.
    grid->setStyleSheet(QStringLiteral("QTableView { font-size: 14px; } QHeaderView::section { padding: 2px; }"));
    grid->setTabKeyNavigation(false);
}

RowSetModel::RowBackground tintBy(const char* column, std::optional<QColor> (*rule)(const QString&)) {
    // The column is looked up on each call, as the model may hold other rows by then. A missing
    // column leaves the row without a tint. The name is kept as a pointer and must outlive the
    // model.
    return [column, rule](const wire::Rows& rows, std::size_t row) {
        const int index = rows.columnIndex(column);
        const std::optional<QColor> tint =
            index < 0 ? std::nullopt : rule(remote::cellText(rows, row, static_cast<std::size_t>(index)));
        return tint ? QVariant(*tint) : QVariant();
    };
}

// With table widths 70, 40, 100, 40, 70, 40, 75, content that fits them, `wide` = 2 and 800
// pixels, 435 are used and 365 are left. Half of that, 182, is shared over the others' 335: 38,
// 21, 21, 38, 21 and 40, together 179. The wide column gets the other 186 and ends at 286, so the
// sum is 800 again.
void shareWidth(QTableView* grid, const std::vector<GridColumnSpec>& columns, int wide) {
    // Only columns that both the model and the table have are sized; a grid without a model counts
    // none and is left alone.
    const int count = std::min(grid->model() ? grid->model()->columnCount() : 0, static_cast<int>(columns.size()));
    if (count == 0 || wide >= count) return;
    std::vector<int> widths(static_cast<std::size_t>(count));
    int used = 0, others = 0;
    for (int i = 0; i < count; ++i) {
        // QTableView makes this method protected, while its base class has it public; the call
        // through the base still runs the table's own version.
        const int content = std::max(static_cast<const QAbstractItemView*>(grid)->sizeHintForColumn(i),
                                     grid->horizontalHeader()->sectionSizeHint(i));
        widths[std::size_t(i)] = std::max(columns[std::size_t(i)].width, content);
        used += widths[std::size_t(i)];
        if (i != wide) others += columns[std::size_t(i)].width;
    }
    // Negative when short of room. If the wide column measured 160 with a table width of 100, -45
    // brings it to 115, while -90 stops at 100 and the grid is then wider than its viewport.
    const int left = grid->viewport()->width() - used;
    if (left < 0) {
        // Short of room the wide column gives way, down to its own width (its text then ends in "..."),
        // so that the columns after it stay in sight at 1024 x 768.
        widths[std::size_t(wide)] = std::max(columns[std::size_t(wide)].width, widths[std::size_t(wide)] + left);
    } else {
        int given = 0;
        for (int i = 0; i < count; ++i) {
            if (i == wide || others == 0) continue;
            const int share = left / 2 * columns[std::size_t(i)].width / others;
            widths[std::size_t(i)] += share;
            given += share;
        }
        // Takes its half and also the pixels lost to rounding, so the columns fill the viewport
        // exactly. As the only column it takes all that is left.
        widths[std::size_t(wide)] += left - given;
    }
    for (int i = 0; i < count; ++i) grid->setColumnWidth(i, widths[std::size_t(i)]);
}

}  // namespace labour_columns
