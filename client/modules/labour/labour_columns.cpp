#include "modules/labour/labour_columns.h"

#include "app/style.h"
#include "remote/wire_qt.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace labour_columns {
namespace {

// "HH:mm" of a time of day: seconds do not fit the column and nobody punches by them.
QString shortTimeText(const wire::Rows& rows, std::size_t row, std::size_t column) {
    return remote::cellText(rows, row, column).left(5);
}

std::vector<GridColumnSpec> workColumns() {
    return {{QStringLiteral("STARTTIME"), QStringLiteral("Started"), 70, true, shortTimeText},
            {QStringLiteral("ACTIVITY"), QStringLiteral("A#"), 40, true},
            {QStringLiteral("ACTIVITYNAME"), QStringLiteral("Activity"), 100, true},
            {QStringLiteral("GHNAME"), QStringLiteral("GH"), 40, true},
            {QStringLiteral("PHNAME"), QStringLiteral("Locn"), 70, true},
            {QStringLiteral("PATH"), QStringLiteral("Path"), 40, true}};
}

}  // namespace

const std::vector<GridColumnSpec>& workers() {
    static const std::vector<GridColumnSpec> table{{QStringLiteral("EMPLOYEE"), QStringLiteral("W#"), 50, true},
                                                   {QStringLiteral("NAME"), QStringLiteral("Name"), 158, true},
                                                   {QStringLiteral("HOURS_WORKED"), QStringLiteral("Hours"), 50, true}};
    return table;
}

const std::vector<GridColumnSpec>& punches() {
    static const std::vector<GridColumnSpec> table = workColumns();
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

void setUpLabourGrid(QTableView* grid) {
    style::setStyleLookup(grid, QStringLiteral("stgDatabasesStyle1"));
    // The column widths are narrow: a smaller font and tight header cells fit them.
    grid->setStyleSheet(QStringLiteral("QTableView { font-size: 14px; } QHeaderView::section { padding: 2px; }"));
    grid->setTabKeyNavigation(false);
}

RowSetModel::RowBackground tintBy(const char* column, std::optional<QColor> (*rule)(const QString&)) {
    return [column, rule](const wire::Rows& rows, std::size_t row) {
        const int index = rows.columnIndex(column);
        const std::optional<QColor> tint =
            index < 0 ? std::nullopt : rule(remote::cellText(rows, row, static_cast<std::size_t>(index)));
        return tint ? QVariant(*tint) : QVariant();
    };
}

void shareWidth(QTableView* grid, const std::vector<GridColumnSpec>& columns, int wide) {
    const int count = std::min(grid->model() ? grid->model()->columnCount() : 0, static_cast<int>(columns.size()));
    if (count == 0 || wide >= count) return;
    std::vector<int> widths(static_cast<std::size_t>(count));
    int used = 0, others = 0;
    for (int i = 0; i < count; ++i) {
        const int content = std::max(static_cast<const QAbstractItemView*>(grid)->sizeHintForColumn(i),
                                     grid->horizontalHeader()->sectionSizeHint(i));
        widths[std::size_t(i)] = std::max(columns[std::size_t(i)].width, content);
        used += widths[std::size_t(i)];
        if (i != wide) others += columns[std::size_t(i)].width;
    }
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
        widths[std::size_t(wide)] += left - given;
    }
    for (int i = 0; i < count; ++i) grid->setColumnWidth(i, widths[std::size_t(i)]);
}

}  // namespace labour_columns
