/*
 * Feeds a grid from a shared snapshot of fetched rows. Loading resolves the configured columns to
 * positions once, and the view then reads its cells by position, with no name lookup. New columns
 * take effect only at the next load, while the background function is used from the next read on.
 */
#include "remote/row_set_model.h"

#include "remote/remote_error.h"
#include "remote/wire_qt.h"

RowSetModel::RowSetModel(QObject* parent) : QAbstractTableModel(parent) {}

void RowSetModel::setColumns(std::vector<Column> columns) { columns_ = std::move(columns); }

void RowSetModel::setRowBackground(RowBackground background) { background_ = std::move(background); }

// An unset text function is replaced by cellText here, so data can call the text of a shown column
// without testing it.
std::vector<RowSetModel::Shown> RowSetModel::resolve(const wire::Rows& rows) const {
    std::vector<Shown> shown;
    if (columns_.empty()) {
        for (std::size_t index = 0; index < rows.columns().size(); ++index)
            shown.push_back({index, QString::fromStdString(rows.columns()[index].name), remote::cellText});
        return shown;
    }
    for (const Column& column : columns_) {
        const int index = rows.columnIndex(column.source.toStdString());
        if (index < 0)
            throw RemoteError(RemoteError::Kind::Usage,
                              "The rows have no column \"" + column.source.toStdString() + "\" to show");
        shown.push_back({static_cast<std::size_t>(index), column.header.isEmpty() ? column.source : column.header,
                         column.text ? column.text : remote::cellText});
    }
    return shown;
}

void RowSetModel::load(const RowSet& rowSet) {
    std::shared_ptr<const wire::Rows> rows = rowSet.rows();
    // Resolved before the reset begins: when a column is missing, the exception leaves the model
    // with its earlier rows and no reset half done.
    std::vector<Shown> shown = rows ? resolve(*rows) : std::vector<Shown>{};
    beginResetModel();
    rows_ = std::move(rows);
    shown_ = std::move(shown);
    endResetModel();
}

void RowSetModel::clear() {
    beginResetModel();
    rows_.reset();
    shown_.clear();
    endResetModel();
}

int RowSetModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children, so it must count 0 rows.
    return parent.isValid() || !rows_ ? 0 : static_cast<int>(rows_->rowCount());
}

int RowSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant RowSetModel::data(const QModelIndex& index, int role) const {
    if (!rows_ || !index.isValid()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        const Shown& column = shown_[static_cast<std::size_t>(index.column())];
        return column.text(*rows_, row, column.source);
    }
    case Qt::BackgroundRole: return background_ ? background_(*rows_, row) : QVariant();
    default: return {};
    }
}

QVariant RowSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Rows count from 0 but are labelled from 1: section 0 shows 1.
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || static_cast<std::size_t>(section) >= shown_.size()) return {};
    return shown_[static_cast<std::size_t>(section)].header;
}
