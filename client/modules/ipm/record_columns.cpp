/*
 * Builds the record grids and describes their columns as data: a column is a source field, a
 * header and, where the raw value would not do, a function that turns the wire cell into display
 * text. grid() makes a read-only table in which one whole row is selected at a time. stretch()
 * comes later, once the model has given the header its sections.
 */
#include "modules/ipm/record_columns.h"

#include <QDateTime>
#include <QHeaderView>
#include <QTableView>

namespace record_columns {
namespace {

// Text that is no ISO date gives an invalid QDateTime, whose toString() is empty, so the cell
// stays blank.
QDateTime stampOf(const wire::Rows& rows, std::size_t row, std::size_t column) {
    return QDateTime::fromString(
        QString::fromUtf8(rows.text(row, column).data(), static_cast<int>(rows.text(row, column).size())),
        Qt::ISODateWithMs);
}

}  // namespace

QTableView* grid(QWidget* parent, const QString& name, const QString& accessibleName) {
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    view->setAccessibleName(accessibleName);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(34);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

void stretch(QTableView* grid, int column) {
    // Without a model the header has no sections to set a mode on, so a call that comes too early
    // changes nothing.
    if (column >= grid->horizontalHeader()->count()) return;
    // Otherwise the last section would stretch as well and share the spare room with the chosen
    // column.
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    grid->setTextElideMode(Qt::ElideMiddle);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

RowSetModel::Column reference() {
    return {QStringLiteral("IPMID"), QStringLiteral("Record"),
            [](const wire::Rows& rows, std::size_t row, std::size_t column) {
                const int ref = rows.columnIndex("IPMREF");
                // A result without IPMREF leaves the code empty: record 4711 then shows as "4711 /
                // ".
                const std::string_view code =
                    ref < 0 ? std::string_view{} : rows.text(row, static_cast<std::size_t>(ref));
                return QString::number(rows.integer(row, column)) + QStringLiteral(" / ") +
                       QString::fromUtf8(code.data(), static_cast<int>(code.size()));
            }};
}

RowSetModel::Column age() {
    return {QStringLiteral("AGEDAYS"), QStringLiteral("Age"),
            [](const wire::Rows& rows, std::size_t row, std::size_t column) {
                const qint64 days = rows.integer(row, column);
                // Zero and negative ages both read "today"; 2 gives "2 days".
                return days <= 0   ? QStringLiteral("today")
                       : days == 1 ? QStringLiteral("1 day")
                                   : QStringLiteral("%1 days").arg(days);
            }};
}

RowSetModel::Column entered() {
    return {QStringLiteral("IPMSTAMP"), QStringLiteral("Entered"),
            [](const wire::Rows& rows, std::size_t row, std::size_t column) {
                return stampOf(rows, row, column).toString(QStringLiteral("MMM dd HH:mm"));
            }};
}

RowSetModel::Column kind() {
    return {QStringLiteral("RECORDKIND"), QStringLiteral("Kind"),
            [](const wire::Rows& rows, std::size_t row, std::size_t column) {
                static const char* const kinds[] = {"Issue",   "Sticky card", "Scouting",
                                                    "Mapping", "Maintenance", "Application"};
                const auto kind = rows.integer(row, column);
                // Kinds count from 1, so 2 picks kinds[1], "Sticky card"; a number outside 1 to 6
                // gives a blank cell instead of reading past the array.
                return kind >= 1 && kind <= 6 ? QString::fromLatin1(kinds[kind - 1]) : QString();
            }};
}

RowSetModel::Column text(const char* source, const char* header) {
    return {QString::fromLatin1(source), QString::fromLatin1(header)};
}

}  // namespace record_columns
