/*
 * Sends a provider's name and parameters to the server and gives cursor access to the rows that
 * come back. Open streams the answer through a decoder, and only a complete result becomes the
 * current rows; Execute sends the same kind of request but keeps no rows. The cursor is a row
 * index plus an end flag, and the typed readers look up their column by name at that index.
 * Failures to decode or convert are raised as RemoteError, so callers need not know the wire
 * format's own exceptions.
 */
#include "remote/row_set.h"

#include "remote/remote_error.h"
#include "remote/wire_qt.h"
#include "wire/json.h"
#include "wire/rows_decoder.h"

#include <QIODevice>
#include <QUrl>

#include <limits>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr std::size_t kLargeRowsBytes = 2u * 1024u * 1024u;

// The C library keeps freed pages of its heap resident; after large rows
// they are handed back at once, whoever lets the rows go last.
void release(const wire::Rows* rows) {
    // The size has to be read before the delete, as the rows are gone afterwards.
    const bool large = rows->heapBytes() > kLargeRowsBytes;
    delete rows;
#ifdef __GLIBC__
    if (large) malloc_trim(0);
#endif
}

}  // namespace

ProviderParam ProviderParam::String(const QString& name, const QString& value) {
    return {name, remote::stringValue(value)};
}
ProviderParam ProviderParam::WideString(const QString& name, const QString& value) {
    return {name, remote::stringValue(value, wire::Type::WideString)};
}
ProviderParam ProviderParam::Integer(const QString& name, qint32 value) { return {name, wire::Value::integer(value)}; }
// The wire format can refuse a double; its error is turned into a usage error that names the
// parameter.
ProviderParam ProviderParam::Float(const QString& name, double value) {
    try {
        return {name, wire::Value::real(value)};
    } catch (const wire::Error& error) {
        throw RemoteError(RemoteError::Kind::Usage, "Parameter " + name.toStdString() + ": " + error.what());
    }
}
ProviderParam ProviderParam::Date(const QString& name, const QDate& value) { return {name, remote::dateValue(value)}; }
ProviderParam ProviderParam::DateTime(const QString& name, const QDateTime& value) {
    return {name, remote::dateTimeValue(value)};
}
ProviderParam ProviderParam::Blob(const QString& name, const QByteArray& value) {
    return {name, remote::blobValue(value)};
}
ProviderParam ProviderParam::Null(const QString& name, wire::Type type) { return {name, wire::Value::null(type)}; }

RowSet::RowSet(RemoteConnection& connection) : connection_(connection) {}

// Gives up only this row set's share of the rows; they are freed when the last holder lets go. The
// end flag is set so that a loop over a closed set does not start.
void RowSet::Close() {
    rows_.reset();
    row_ = 0;
    eof_ = true;
}

void RowSet::fetch(const char* action, const remote::BodySink& sink, const remote::WriteKey* key) {
    if (providerName_.isEmpty()) throw RemoteError(RemoteError::Kind::Usage, "The row set has no provider name");
    std::vector<wire::Param> params;
    params.reserve(params_.size());
    for (const ProviderParam& param : params_) params.push_back({param.name.toStdString(), param.value});
    // The name is percent-encoded to stay one path segment: opening "A/B" posts to
    // /datasnap/provider/A%2FB/open.
    const std::string path =
        "/datasnap/provider/" + QUrl::toPercentEncoding(providerName_).toStdString() + "/" + action;
    connection_.post(path, wire::encodeParams(params), key, sink);
}

// Closing comes first and the rows are assigned only after decoding has finished, so any failure
// leaves the row set closed, not holding old or partial rows.
void RowSet::Open(const remote::WriteKey* key) {
    Close();
    // Rows are decoded as the answer arrives; its body is never held whole.
    wire::RowsDecoder decoder;
    try {
        fetch("open", [&decoder](std::string_view piece, std::size_t announcedBytes) {
            // The announced length comes with each piece and is passed on before the piece is
            // decoded; it is 0 for a chunked answer.
            decoder.expectBytes(announcedBytes);
            decoder.feed(piece);
        }, key);
        // The custom deleter travels with the shared pointer, so the memory is handed back even
        // when the last holder is not this row set.
        rows_ = std::shared_ptr<const wire::Rows>(new wire::Rows(decoder.finish()), release);
    } catch (const wire::Error& error) {
        throw RemoteError(RemoteError::Kind::Answer,
                          "The rows of provider " + providerName_.toStdString() + " from the server at " +
                              connection_.serverName().toStdString() + " are unreadable: " + error.what());
    }
    First();
}

void RowSet::Execute(const remote::WriteKey& key) {
    Close();
    try {
        fetch("execute", {}, &key);
    } catch (const RemoteError& error) {
        if (error.kind() != RemoteError::Kind::Kept) throw;  // kept on the tablet: it is as good as sent
    }
}

// Repeats the request with the current name and parameters but no write key, and puts the cursor
// back on the first row. The check comes first because Open itself would accept a closed set.
void RowSet::Refresh() {
    requireActive();
    Open();
}

void RowSet::requireActive() const {
    if (!Active())
        throw RemoteError(RemoteError::Kind::Usage,
                          "The row set of provider " + providerName_.toStdString() + " is not open");
}

void RowSet::First() {
    requireActive();
    row_ = 0;
    eof_ = rows_->rowCount() == 0;
}

// The index stays on the last row when the end is reached: with three rows it goes 0, 1, 2, and a
// further call only sets the end flag.
void RowSet::Next() {
    requireActive();
    if (static_cast<std::size_t>(row_) + 1 < rows_->rowCount())
        ++row_;
    else
        eof_ = true;
}

bool RowSet::Eof() const { return !Active() || eof_; }

bool RowSet::IsEmpty() const { return RecordCount() == 0; }

int RowSet::RecordCount() const { return Active() ? static_cast<int>(rows_->rowCount()) : 0; }

// Clears the end flag too, so a cursor that had run off the end can be read onwards from the given
// row.
void RowSet::MoveTo(int row) {
    requireActive();
    if (row < 0 || row >= RecordCount())
        throw RemoteError(RemoteError::Kind::Usage, "Row " + std::to_string(row) + " of provider " +
                                                        providerName_.toStdString() + " does not exist");
    row_ = row;
    eof_ = false;
}

// Also guarantees to its callers that rows are present, which is why the helpers taking an index
// use them unchecked.
std::size_t RowSet::columnOf(std::string_view column) const {
    requireActive();
    const int index = rows_->columnIndex(column);
    if (index < 0)
        throw RemoteError(RemoteError::Kind::Usage,
                          "Provider " + providerName_.toStdString() + " has no column \"" + std::string(column) + "\"");
    return static_cast<std::size_t>(index);
}

// An open set without rows reads as null in every column, which keeps the readers from touching a
// row 0 that does not exist.
bool RowSet::readsNull(std::size_t column) const { return rows_->rowCount() == 0 || rows_->isNull(row_, column); }

// Always throws; the readers rely on this and carry on after the call as if the value were good.
void RowSet::notConvertible(std::string_view column, const char* kind) const {
    throw RemoteError(RemoteError::Kind::Usage, "Column \"" + std::string(column) + "\" of provider " +
                                                    providerName_.toStdString() + " cannot be read as " + kind);
}

bool RowSet::IsNull(std::string_view column) const { return readsNull(columnOf(column)); }

QString RowSet::AsString(std::string_view column) const {
    const std::size_t index = columnOf(column);
    return readsNull(index) ? QString() : remote::cellText(*rows_, row_, index);
}

QString RowSet::AsWideString(std::string_view column) const { return AsString(column); }

// Null gives 0, and text is accepted when it is a whole number: " 42 " gives 42, while "4.5"
// raises an error.
qint32 RowSet::AsInteger(std::string_view column) const {
    const std::size_t index = columnOf(column);
    if (readsNull(index)) return 0;
    qint64 value = 0;
    if (isNumber(index)) {
        value = rows_->integer(row_, index);
    } else {
        bool ok = false;
        value = textOf(index).trimmed().toLongLong(&ok);
        if (!ok) notConvertible(column, "an integer");
    }
    // Checked while still 64 bits wide, since the cast would silently change a value such as
    // 3000000000.
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        notConvertible(column, "a 32-bit integer");
    return static_cast<qint32>(value);
}

double RowSet::AsFloat(std::string_view column) const {
    const std::size_t index = columnOf(column);
    if (readsNull(index)) return 0;
    if (isNumber(index)) return rows_->real(row_, index);
    bool ok = false;
    const double value = textOf(index).trimmed().toDouble(&ok);
    if (!ok) notConvertible(column, "a number");
    return value;
}

QDateTime RowSet::AsDateTime(std::string_view column) const {
    const std::size_t index = columnOf(column);
    if (readsNull(index)) return {};
    // Numbers and blobs are refused by type before any attempt to parse them as a date.
    if (isNumber(index) || rows_->columns()[index].type == wire::Type::Blob) notConvertible(column, "a date-time");
    const QDateTime value = remote::dateTimeFromText(textOf(index));
    if (!value.isValid()) notConvertible(column, "a date-time");
    return value;
}

QByteArray RowSet::AsBytes(std::string_view column) const {
    const std::size_t index = columnOf(column);
    if (readsNull(index)) return {};
    if (isNumber(index)) notConvertible(column, "bytes");
    const std::string_view bytes = rows_->text(row_, index);
    // Copies the bytes, so the result stays valid after the row set is closed or reopened.
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void RowSet::SaveBlobTo(std::string_view column, QIODevice& device) const {
    const QByteArray bytes = AsBytes(column);
    // A device may report an error or take only part of the data; both differ from the full size
    // and raise an error.
    if (device.write(bytes) != bytes.size())
        throw RemoteError(RemoteError::Kind::Usage, "Column \"" + std::string(column) + "\" could not be written: " +
                                                        device.errorString().toStdString());
}

bool RowSet::isNumber(std::size_t column) const {
    const wire::Type type = rows_->columns()[column].type;
    return type == wire::Type::Integer || type == wire::Type::Float;
}

QString RowSet::textOf(std::size_t column) const { return remote::cellText(*rows_, row_, column); }
