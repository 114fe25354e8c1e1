// A table model over a row set's rows, for grids of thousands of rows: it
// reads the shared columnar rows directly, cell by cell, as the view asks.
#pragma once

#include "remote/row_set.h"
#include "wire/rows.h"

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class RowSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The display text of one cell; the default shows the value as AsString would.
    using CellText = std::function<QString(const wire::Rows& rows, std::size_t row, std::size_t column)>;
    // The background of a whole row (a QColor or QBrush), or an empty QVariant.
    using RowBackground = std::function<QVariant(const wire::Rows& rows, std::size_t row)>;

    struct Column {
        QString source;  // the provider's column name, matched case-insensitively
        QString header;  // empty: the source name
        CellText text = {};
    };

    explicit RowSetModel(QObject* parent = nullptr);

    // The shown columns; none given shows every column of the rows in their order.
    void setColumns(std::vector<Column> columns);
    void setRowBackground(RowBackground background);

    // Shows the row set's current rows (kept even when the row set is later
    // reopened); a closed row set shows nothing. Raises RemoteError when a
    // column given to setColumns is not among the rows' columns.
    void load(const RowSet& rowSet);
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Shown {
        std::size_t source;
        QString header;
        CellText text;
    };
    std::vector<Shown> resolve(const wire::Rows& rows) const;

    std::vector<Column> columns_;
    RowBackground background_;
    std::shared_ptr<const wire::Rows> rows_;
    std::vector<Shown> shown_;
};
