/*
 * Turns the bytes of an answer into typed column arrays with a state machine that can stop at the
 * end of a piece and go on with the next. feed() hands the bytes to read(), which alternates
 * between a fast reader for plain rows and an exact reader built on JsonCursor for the header,
 * other rows and errors. Both push cells to the same arrays and undo a row that was cut off, so
 * rowCount_ counts whole rows. Unused bytes wait in pending_. finish() comes last: it reads what
 * is left, checks that the answer ended and hands the rows over.
 */
#include "wire/rows_decoder.h"

#include "wire/base64.h"
#include "wire/json.h"
#include "wire/json_cursor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <optional>

namespace wire {
namespace {

// Rows read before the arrays are sized for all of them.
constexpr std::size_t kSampleRows = 64;

[[noreturn]] void fail(const std::string& message) { throw Error(message); }

using LastDate = std::array<char, 10>;

// The dates of a column repeat from row to row: the last one found valid
// (`lastDate`) is not checked again.
[[gnu::always_inline]] inline bool fitsTextType(Type type, std::string_view text, LastDate& lastDate) {
    switch (type) {
    case Type::Date:
    case Type::DateTime: {
        // This length check comes first because memcmp and memcpy below touch ten bytes of the
        // text.
        if (text.size() < lastDate.size()) return false;
        // The time part is checked before the shortcut below, since lastDate vouches for the first
        // ten characters alone.
        if (type == Type::DateTime && !isValidDateTimeAfterDate(text)) return false;
        if (type == Type::Date && text.size() != lastDate.size()) return false;
        if (std::memcmp(text.data(), lastDate.data(), lastDate.size()) == 0) return true;
        if (!isValidDate(text.substr(0, lastDate.size()))) return false;
        std::memcpy(lastDate.data(), text.data(), lastDate.size());
        return true;
    }
    case Type::Time: return isValidTime(text);
    default: return true;
    }
}

// A decimal of at most 15 digits and no exponent is its digits over a power
// of ten, both exact in a double, so one division rounds it correctly.
// Returns where such a decimal in JSON's form that `at` begins with ends;
// null when `at` begins with none.
[[gnu::always_inline]] inline const char* shortDecimalEnd(const char* at, const char* end, double& number) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = at != end && *at == '-';
    const char* const first = at + (negative ? 1 : 0);
    std::uint64_t digits = 0;
    const char* p = first;
    const auto readDigits = [&] {
        const char* const from = p;
        // A character below '0' wraps to a large unsigned number, so the one comparison with 10
        // rejects both sides.
        for (unsigned digit; p != end && (digit = unsigned(*p) - '0') < 10; ++p) digits = digits * 10 + digit;
        return p - from;
    };
    const std::ptrdiff_t whole = readDigits();
    if (whole == 0 || (*first == '0' && whole > 1)) return nullptr;
    std::ptrdiff_t fraction = 0;
    if (p != end && *p == '.') {
        ++p;
        fraction = readDigits();
        if (fraction == 0) return nullptr;
    }
    // Beyond 15 digits the sum may have wrapped; it is not used then.
    if (whole + fraction > 15) return nullptr;
    // For -12.50 the digits are 1250 and the fraction is 2 long, so 1250 / 100 gives 12.5, negated
    // below. At least one whole digit is required, so the index stays at 14 or less.
    const double value = double(digits) / kPowers[fraction];
    number = negative ? -value : value;
    return p;
}

bool shortDecimal(std::string_view text, double& number) {
    // The number has to fill the text: 1.5e3 stops at the e and is left to the slower conversion.
    return shortDecimalEnd(text.data(), text.data() + text.size(), number) == text.data() + text.size();
}

bool startsValue(char c) {
    return c == '"' || c == '[' || c == '{' || c == 't' || c == 'f' || c == '-' || (c >= '0' && c <= '9');
}

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Whether `text` holds the next row whole, or the end of the rows, so that
// reading it cannot run out of bytes: a piece is then read up to its last
// whole row, and the rest waits for the next piece without a failed try.
// Anything malformed counts as whole; reading it says what is wrong.
bool wholeRowAhead(std::string_view text, bool first) {
    const char* at = text.data();
    const char* const end = at + text.size();
    const auto skipSpace = [&] {
        while (at != end && isSpace(*at)) ++at;
        return at != end;
    };
    if (!skipSpace()) return false;
    if (*at == ']') return true;
    if (!first) {
        if (*at != ',') return true;
        ++at;
        if (!skipSpace()) return false;
    }
    if (*at != '[') return true;
    // Square and curly brackets share one depth, enough to find the end of the row; brackets
    // inside texts are jumped over, so ["a]",1] ends at the last bracket.
    int depth = 0;
    for (; at != end; ++at) {
        const char c = *at;
        if (c == '"') {
            // To the closing quote: one with an even number of backslashes before it.
            const char* const start = at + 1;
            for (;;) {
                at = static_cast<const char*>(std::memchr(at + 1, '"', static_cast<std::size_t>(end - at - 1)));
                if (!at) return false;
                const char* back = at;
                while (back != start && back[-1] == '\\') --back;
                // One backslash escapes the quote and the search goes on; two are an escaped
                // backslash, and the quote closes the text.
                if ((at - back) % 2 == 0) break;
            }
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if ((c == ']' || c == '}') && --depth == 0) {
            return true;
        }
    }
    return false;
}

// Runs the call and puts the prefix before the message of an Error it throws. Only feed() and
// finish() use it, at the outermost level, so the prefix appears once.
template <typename Call>
auto asProviderAnswer(Call&& call) {
    try {
        return call();
    } catch (const Error& error) {
        throw Error(std::string("provider answer: ") + error.what());
    }
}

}  // namespace

void RowsDecoder::feed(std::string_view bytes) {
    asProviderAnswer([&] {
        fed_ += bytes.size();
        if (fed_ > kMaxBodyBytes)
            fail("the body is larger than the limit of " + std::to_string(kMaxBodyBytes) + " bytes");
        if (pending_.empty()) {
            pending_.assign(bytes.substr(read(bytes)));
        } else {
            pending_.append(bytes);
            // A value longer than a piece is tried again each time it has
            // doubled, so that reading it stays linear in its length.
            if (pending_.size() < retryAt_) return;
            pending_.erase(0, read(pending_));
        }
        // A tail of 300 bytes waits until pending_ holds at least 600. An emptied pending_ gives
        // 0, and the next piece takes the direct path above.
        retryAt_ = 2 * pending_.size();
    });
}

Rows RowsDecoder::finish() {
    return asProviderAnswer([&] {
        pending_.push_back(' ');  // ends a number the body ends with
        read(pending_);
        std::string().swap(pending_);
        // An empty body also leaves state_ short of End, so it is told apart first.
        if (fed_ == 0) fail("not valid JSON (the body is empty)");
        if (state_ != State::End)
            fail("not valid JSON (the body ends after " + std::to_string(fed_) + " bytes, inside a value)");
        if (!sawColumns_) fail("no array \"columns\"");
        if (!sawRows_) fail("no array \"rows\"");
        // Comes after the check of state_, which reading these rows sets anew.
        readDeferredRows();
        return std::move(rows_);
    });
}

// The rows as the writer writes them go the fast way; the exact reader takes
// everything else, and says what is wrong where something is.
std::size_t RowsDecoder::read(std::string_view bytes) {
    std::size_t used = 0;
    // The fast reader stops at the first row it declines. parse() then takes that single row, and
    // the loop goes back to the fast way, so one odd row does not slow down the rest. When parse()
    // uses nothing, the remaining bytes are incomplete or there are none.
    for (;;) {
        if (state_ == State::FirstRow || state_ == State::NextRow)
            used += readRowsFast(bytes.data() + used, bytes.size() - used);
        const std::size_t slow = parse(bytes.substr(used));
        if (slow == 0) return used;
        used += slow;
    }
}

std::size_t RowsDecoder::parse(std::string_view bytes) {
    JsonCursor cursor(bytes.data(), bytes.data() + bytes.size(), parsed_);
    // The end of the last step that succeeded. When a step runs out of bytes, what it had consumed
    // is not counted, and it is repeated from here with the same state_, which a step sets only
    // once its reading is done.
    std::size_t whole = 0;
    try {
        while (!cursor.atEnd()) {
            const bool inRows = state_ == State::FirstRow || state_ == State::NextRow;
            // Gives the rows back to the fast reader after one row, and also right after the
            // header has opened the rows array.
            if (inRows && whole > 0) break;
            // Near the end of the piece a row is looked at whole before it is read.
            if (inRows && bytes.size() - cursor.consumed() < 4 * longestRow_ + 256 &&
                !wholeRowAhead(bytes.substr(cursor.consumed()), state_ == State::FirstRow))
                break;
            step(cursor);
            whole = cursor.consumed();
        }
    } catch (const JsonCursor::Incomplete&) {
        // Only where a piece ends inside the columns or a malformed row.
    }
    parsed_ += whole;
    return whole;
}

std::size_t RowsDecoder::readRowsFast(const char* begin, std::size_t size) {
    const char* const end = begin + size;
    const char* at = begin;
    for (;;) {
        const char* row = at;
        // The comma is read through row, not at, so a declined row leaves its comma unread for the
        // exact reader.
        if (state_ == State::NextRow && (row == end || *row++ != ',')) break;
        const char* const start = row;
        if (!readRowFast(row, end)) break;
        longestRow_ = std::max(longestRow_, static_cast<std::size_t>(row - start));
        at = row;
        state_ = State::NextRow;
        if (++rows_.rowCount_ == kSampleRows && expectedBytes_ > 0)
            reserveRows(parsed_ + static_cast<std::size_t>(at - begin));
    }
    parsed_ += static_cast<std::size_t>(at - begin);
    return static_cast<std::size_t>(at - begin);
}

[[gnu::always_inline]] inline void RowsDecoder::markNull(Rows::ColumnData& data, bool null) {
    if (null) {
        // rowCount_ does not yet count the current row, so the earlier rows get zeros: a first
        // null in the third row gives 0, 0, 1.
        if (data.null.empty()) data.null.resize(rows_.rowCount_);
        data.null.push_back(1);
    } else if (!data.null.empty()) {
        data.null.push_back(0);
    }
}

[[gnu::always_inline]] inline bool RowsDecoder::readCellFast(const FastColumn& column, const char*& at,
                                                            const char* end) {
    Rows::ColumnData& data = *column.data;
    const Type type = column.type;
    const char* p = at;
    if (p == end) return false;
    const bool null = *p == 'n';
    if (null) {
        if (end - p < 4 || std::memcmp(p, "null", 4) != 0) return false;
        p += 4;
    }
    if (type == Type::Integer) {
        std::int64_t number = 0;
        if (!null && !JsonCursor::plainInteger(p, end, number)) return false;
        data.integers.push_back(number);
    } else if (type == Type::Float) {
        double number = 0;
        if (!null) {
            p = shortDecimalEnd(p, end, number);
            // At the end of the bytes the number may go on in the next piece, and an exponent is
            // left to the exact reader.
            if (!p || p == end || *p == 'e' || *p == 'E') return false;
        }
        data.reals.push_back(number);
    } else {
        TextPool::Span span;
        if (!null) {
            if (*p != '"') return false;
            JsonCursor::Block seen{};
            const char* const start = p + 1;
            p = JsonCursor::stringStop(start, end, seen);
            // A stop at anything but a quote, such as a backslash, sends the row to the exact
            // reader.
            if (p == end || *p != '"') return false;
            const std::string_view text(start, static_cast<std::size_t>(p - start));
            ++p;
            if (!JsonCursor::isAscii(seen) && !JsonCursor::isUtf8(text)) return false;
            TextPool& pool = rows_.pool_;
            if (type == Type::Blob) {
                // Four Base64 characters hold at most three bytes: 8 characters need room for 6.
                const std::optional<std::size_t> bytes = decodeBase64(text, pool.room(text.size() / 4 * 3));
                if (!bytes) return false;
                span = pool.keep(*bytes);
            } else {
                if (type != Type::String && type != Type::WideString && !fitsTextType(type, text, *column.lastDate))
                    return false;
                JsonCursor::copy(pool.room(text.size()), text);
                span = pool.keep(text.size());
            }
        }
        data.texts.push_back(span);
    }
    markNull(data, null);
    at = p;
    return true;
}

bool RowsDecoder::readRowFast(const char*& at, const char* end) {
    const char* p = at;
    if (p == end || *p++ != '[') return false;
    const TextPool::Mark mark = rows_.pool_.mark();
    bool whole = true;
    for (const FastColumn& column : fastColumns_) {
        if (&column != fastColumns_.data() && (p == end || *p++ != ',')) whole = false;
        if (!whole || !readCellFast(column, p, end)) {
            whole = false;
            break;
        }
    }
    // A row with too many cells has a comma here instead of the bracket. The refusal makes the
    // exact reader count the cells and report them.
    if (!whole || p == end || *p++ != ']') {
        dropRowsFrom(rows_.rowCount_, mark);
        return false;
    }
    at = p;
    return true;
}

void RowsDecoder::dropRowsFrom(std::size_t row, const TextPool::Mark& mark) {
    // Only the array of a column's own kind holds anything.
    for (Rows::ColumnData& data : rows_.data_) {
        // Columns read before the failure have one entry too many, the others are cut to the size
        // they have. Flags first made for the dropped row may stay as zeros, which isNull() reads
        // as no null.
        if (data.null.size() > row) data.null.resize(row);
        // Resizing an empty array would fill it with zeros, and Rows would then take the column
        // for another kind.
        if (!data.integers.empty()) data.integers.resize(row);
        if (!data.reals.empty()) data.reals.resize(row);
        if (!data.texts.empty()) data.texts.resize(row);
    }
    rows_.pool_.rollback(mark);
}

void RowsDecoder::step(JsonCursor& cursor) {
    switch (state_) {
    case State::Start: state_ = cursor.take('{') ? State::FirstMember : State::NotAnObject; break;
    // A state of its own, because the value may be cut off by a piece: it is skipped whole before
    // the answer is refused.
    case State::NotAnObject: cursor.skipValue(); fail("the answer is not a JSON object");
    case State::FirstMember:
    case State::NextMember:
        if (moreElements(cursor, state_ == State::FirstMember, '}', State::End)) readMember(cursor);
        break;
    case State::FirstRow:
    case State::NextRow:
        if (moreElements(cursor, state_ == State::FirstRow, ']', State::NextMember)) readRow(cursor);
        break;
    case State::End:
        if (!cursor.onlySpaceLeft()) cursor.fail("more after the answer");
        break;
    }
}

bool RowsDecoder::moreElements(JsonCursor& cursor, bool first, char closer, State afterwards) {
    // The first element has no comma before it, so anything but the closer counts as one. A comma
    // promises another element, so a closer right after it is refused by the element's own reader.
    if (first ? !cursor.take(closer) : cursor.take(',')) return true;
    if (!first) cursor.expect(closer, closer == ']' ? "',' or ']'" : "',' or '}'");
    state_ = afterwards;
    return false;
}

void RowsDecoder::readMember(JsonCursor& cursor) {
    const std::string key(cursor.string(scratch_));
    cursor.expect(':', "':' after a key");
    const bool columns = key == "columns", rows = key == "rows";
    if ((columns && sawColumns_) || (rows && sawRows_)) fail("the key \"" + key + "\" is given more than once");
    if ((columns || rows) && cursor.peek() != '[') fail("no array \"" + key + "\"");
    if (columns) {
        readColumns(cursor);
        // Set after the columns are read whole; earlier, a retry after a cut would be refused as a
        // second "columns".
        sawColumns_ = true;
        state_ = State::NextMember;
    } else if (rows && sawColumns_) {
        // The rows themselves are not read here: the member step ends after the bracket, and the
        // new state lets read() take them row by row.
        cursor.take('[');
        sawRows_ = true;
        startRows();
        rowsStartAt_ = parsed_ + cursor.consumed();
        // Decoded text never outgrows its JSON form.
        if (expectedBytes_ > rowsStartAt_) rows_.pool_.reserve(expectedBytes_ - rowsStartAt_);
    } else if (rows) {
        // Cells are read by their column's type, so these wait for the columns.
        const std::size_t start = cursor.consumed();
        cursor.skipValue();
        deferredRows_ = std::string(cursor.text(start, cursor.consumed()));
        sawRows_ = true;
        state_ = State::NextMember;
    } else {
        cursor.skipValue();
        state_ = State::NextMember;
    }
}

void RowsDecoder::readColumns(JsonCursor& cursor) {
    std::vector<Column>& columns = rows_.columns_;
    columns.clear();  // of an earlier try that a piece cut off
    cursor.expect('[', "'['");
    if (cursor.take(']')) return;
    do {
        const std::string label = "column " + std::to_string(columns.size() + 1);
        const std::string needs = label + " needs a text \"name\" and \"type\"";
        if (cursor.peek() != '{') fail(needs);
        cursor.take('{');
        std::optional<std::string> name, type;
        if (!cursor.take('}')) {
            do {
                const std::string key(cursor.string(scratch_));
                cursor.expect(':', "':' after a key");
                std::optional<std::string>* field = key == "name" ? &name : key == "type" ? &type : nullptr;
                if (!field) {
                    cursor.skipValue();
                    // In a do-while loop this goes on to the condition, which takes the comma.
                    continue;
                }
                if (*field) fail(label + " gives \"" + key + "\" more than once");
                if (cursor.peek() != '"') fail(needs);
                *field = std::string(cursor.string(scratch_));
            } while (cursor.take(','));
            cursor.expect('}', "',' or '}'");
        }
        if (!name || !type) fail(needs);
        const auto parsed = typeFromName(*type);
        if (!parsed) fail("column \"" + *name + "\" has the unknown type \"" + *type + "\"");
        columns.push_back(Column{std::move(*name), *parsed});
    } while (cursor.take(','));
    cursor.expect(']', "',' or ']'");
}

void RowsDecoder::readRow(JsonCursor& cursor) {
    const std::size_t row = rows_.rowCount_, width = rows_.columns_.size();
    const auto label = [row] { return "row " + std::to_string(row + 1); };
    if (cursor.peek() != '[') fail(label() + " is not an array");
    const std::size_t start = cursor.consumed();
    cursor.take('[');
    const TextPool::Mark mark = rows_.pool_.mark();
    try {
        std::size_t cells = 0;
        if (!cursor.take(']')) {
            do {
                if (cells == width) fail(label() + " has more than " + std::to_string(width) + " cells");
                readCell(cursor, cells++);
            } while (cursor.take(','));
            cursor.expect(']', "',' or ']'");
        }
        if (cells != width)
            fail(label() + " has " + std::to_string(cells) + " cells for " + std::to_string(width) + " columns");
    } catch (const JsonCursor::Incomplete&) {
        // The row is read again, whole, when more of it has come.
        dropRowsFrom(row, mark);
        throw;
    }
    longestRow_ = std::max(longestRow_, cursor.consumed() - start);
    // The count goes up after the last cell: until then markNull and failCell take rowCount_ as
    // the index of this row.
    if (++rows_.rowCount_ == kSampleRows && expectedBytes_ > 0) reserveRows(parsed_ + cursor.consumed());
    state_ = State::NextRow;
}

void RowsDecoder::reserveRows(std::size_t sampleEndsAt) {
    // With rows from byte 100, a sample end at 6500 and 106500 bytes expected, 64 rows took 6400
    // bytes; the other 100000 bytes foretell 1000 rows, raised to 1100, and 1164 are reserved.
    // This is an estimate: with more rows the arrays grow as usual.
    const std::size_t sampleBytes = sampleEndsAt - rowsStartAt_;
    // Also keeps the subtraction below from wrapping when the body is longer than expected.
    if (sampleBytes == 0 || expectedBytes_ <= sampleEndsAt) return;
    // A tenth more than the sample's row length foretells.
    const std::size_t rows = kSampleRows + (expectedBytes_ - sampleEndsAt) * kSampleRows / sampleBytes * 11 / 10;
    for (std::size_t c = 0; c < rows_.columns_.size(); ++c) {
        Rows::ColumnData& data = rows_.data_[c];
        switch (rows_.columns_[c].type) {
        case Type::Integer: data.integers.reserve(rows); break;
        case Type::Float: data.reals.reserve(rows); break;
        default: data.texts.reserve(rows);
        }
    }
}

void RowsDecoder::failCell(std::size_t column, const std::string& what) const {
    const Column& entry = rows_.columns_[column];
    fail("row " + std::to_string(rows_.rowCount_ + 1) + ", column \"" + entry.name + "\" (" +
         std::string(typeName(entry.type)) + ") " + what);
}

void RowsDecoder::readCell(JsonCursor& cursor, std::size_t column) {
    Rows::ColumnData& data = rows_.data_[column];
    const Type type = rows_.columns_[column].type;
    const char first = cursor.peek();
    const bool null = first == 'n';
    if (null)
        cursor.literal();
    else if (!startsValue(first))
        cursor.fail("expected a value");
    markNull(data, null);

    if (type == Type::Integer) {
        std::int64_t number = 0;
        if (!null) {
            if (first != '-' && (first < '0' || first > '9')) failCell(column, "does not hold a 64-bit whole number");
            if (!cursor.integer(number)) {
                const std::string_view text = cursor.number();
                const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
                // A partial match is refused: from_chars stops at the point of 1.5 or the e of
                // 1e3, and reports 9223372036854775808 as out of range.
                if (error != std::errc() || end != text.data() + text.size())
                    failCell(column, "does not hold a 64-bit whole number");
            }
        }
        data.integers.push_back(number);
    } else if (type == Type::Float) {
        double number = 0;
        if (!null) {
            if (first != '-' && (first < '0' || first > '9')) failCell(column, "does not hold a number");
            const std::string_view text = cursor.number();
            if (!shortDecimal(text, number) &&
                std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc()) {
                // Out of range: zero when it underflows, not finite when it overflows.
                scratch_.assign(text);
                // strtod needs the closing zero byte that scratch_ supplies. It turns 1e-400 into
                // 0 and 1e400 into infinity, which the next line refuses.
                number = std::strtod(scratch_.c_str(), nullptr);
                if (!std::isfinite(number)) failCell(column, "does not hold a finite number");
            }
        }
        data.reals.push_back(number);
    } else {
        TextPool::Span span;
        if (!null) {
            if (first != '"') failCell(column, "does not hold a text");
            const JsonCursor::RawString raw = cursor.rawString();
            TextPool& pool = rows_.pool_;
            if (type == Type::Blob) {
                const std::string_view text = raw.plain ? raw.raw : cursor.decoded(raw, scratch_);
                const std::optional<std::size_t> bytes = decodeBase64(text, pool.room(text.size() / 4 * 3));
                if (!bytes) failCell(column, "is not valid Base64");
                span = pool.keep(*bytes);
            } else {
                char* out = pool.room(raw.raw.size());
                const std::string_view text(out, cursor.decode(raw, out));
                if (!fitsTextType(type, text, lastDates_[column]))
                    failCell(column, "holds the malformed value \"" + std::string(text.substr(0, 40)) + "\"");
                span = pool.keep(text.size());
            }
        }
        data.texts.push_back(span);
    }
}

void RowsDecoder::startRows() {
    const std::size_t width = rows_.columns_.size();
    // Both arrays get their final size before the pointers below are taken, since a later resize
    // could leave fastColumns_ pointing at freed memory.
    rows_.data_.resize(width);
    lastDates_.resize(width);
    fastColumns_.clear();
    for (std::size_t c = 0; c < width; ++c)
        fastColumns_.push_back({rows_.columns_[c].type, &rows_.data_[c], &lastDates_[c]});
    state_ = State::FirstRow;
}

void RowsDecoder::readDeferredRows() {
    // Even an empty array is kept as its two brackets, so no text means that the rows came after
    // the columns.
    if (deferredRows_.empty()) return;
    std::string text = std::move(deferredRows_);
    text.push_back(' ');
    JsonCursor cursor(text.data(), text.data() + text.size(), 0);
    cursor.take('[');
    // Sets the state that step() continues from; the closing bracket then moves it to NextMember
    // and ends the loop. These rows go through the exact reader alone.
    startRows();
    while (state_ != State::NextMember) step(cursor);
}

}  // namespace wire
