// A client-side row set bound to a connection: all rows of one provider call,
// a cursor over them, and typed reads of the current row's columns by name
// (case-insensitive). It keeps its rows until its next call.
#pragma once

#include "remote/connection.h"
#include "remote/write_key.h"
#include "wire/rows.h"
#include "wire/value.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <memory>
#include <string_view>
#include <vector>

class QIODevice;

// A named input parameter of a provider call.
struct ProviderParam {
    QString name;
    wire::Value value;

    static ProviderParam String(const QString& name, const QString& value);
    static ProviderParam WideString(const QString& name, const QString& value);
    static ProviderParam Integer(const QString& name, qint32 value);
    static ProviderParam Float(const QString& name, double value);
    static ProviderParam Date(const QString& name, const QDate& value);
    static ProviderParam DateTime(const QString& name, const QDateTime& value);
    static ProviderParam Blob(const QString& name, const QByteArray& value);
    static ProviderParam Null(const QString& name, wire::Type type);
};

class RowSet {
public:
    // The connection must outlive the row set.
    explicit RowSet(RemoteConnection& connection);
    RowSet(const RowSet&) = delete;
    RowSet& operator=(const RowSet&) = delete;

    // Releases the rows and their columns.
    void Close();
    bool Active() const { return rows_ != nullptr; }

    const QString& ProviderName() const { return providerName_; }
    void SetProviderName(const QString& name) { providerName_ = name; }

    const std::vector<ProviderParam>& Params() const { return params_; }
    void ClearParams() { params_.clear(); }
    void AddParam(ProviderParam param) { params_.push_back(std::move(param)); }

    // Runs the provider with the current parameters. Open fetches all rows
    // and stands on the first; Execute runs a command provider and leaves the
    // row set closed. Both raise RemoteError on failure, the row set closed.
    // A key makes it a write whose answer is rows.
    void Open(const remote::WriteKey* key = nullptr);
    // A write: the key goes with the request (Idempotency-Key), so a repeat
    // of the same action is answered without running twice. A write the
    // offline queue kept returns as done: it is sent later.
    void Execute(const remote::WriteKey& key);
    // Fetches again from the same provider with the same parameters; raises
    // when the row set is not open. The cursor goes back to the first row.
    void Refresh();

    void First();
    void Next();  // at the last row: stays there, Eof becomes true
    bool Eof() const;
    bool IsEmpty() const;
    int RecordCount() const;
    // The current row's index (0-based), for grids whose selection is the
    // current row; MoveTo raises when out of range.
    int CurrentRow() const { return row_; }
    void MoveTo(int row);

    // Reads of the current row. They raise RemoteError (usage) when the row
    // set is closed, the column does not exist, or the value does not convert.
    // A null reads as "", 0, an invalid date-time and no bytes; so does every
    // column of an empty row set.
    bool IsNull(std::string_view column) const;
    QString AsString(std::string_view column) const;
    QString AsWideString(std::string_view column) const;
    qint32 AsInteger(std::string_view column) const;
    double AsFloat(std::string_view column) const;
    QDateTime AsDateTime(std::string_view column) const;
    QByteArray AsBytes(std::string_view column) const;
    // Copies a column's bytes into an open device (a blob into a stream).
    void SaveBlobTo(std::string_view column, QIODevice& device) const;

    // The rows as fetched, shared with grid models; null while closed.
    std::shared_ptr<const wire::Rows> rows() const { return rows_; }

private:
    // Runs the provider; a 2xx body goes to the sink, or nowhere without one.
    void fetch(const char* action, const remote::BodySink& sink = {}, const remote::WriteKey* key = nullptr);
    void requireActive() const;
    std::size_t columnOf(std::string_view column) const;
    bool readsNull(std::size_t column) const;
    bool isNumber(std::size_t column) const;
    QString textOf(std::size_t column) const;
    [[noreturn]] void notConvertible(std::string_view column, const char* kind) const;

    RemoteConnection& connection_;
    QString providerName_;
    std::vector<ProviderParam> params_;
    std::shared_ptr<const wire::Rows> rows_;
    int row_ = 0;
    bool eof_ = true;
};
