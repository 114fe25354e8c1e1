// Decodes a provider answer as its bytes arrive, straight into Rows: the body
// is never held whole, only the unfinished row or header a piece ends in.
#pragma once

#include "wire/rows.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wire {

class JsonCursor;

class RowsDecoder {
public:
    // With the size of the whole body, when it is known before its rows
    // come, the arrays are sized once from the first rows instead of grown.
    explicit RowsDecoder(std::size_t expectedBytes = 0) : expectedBytes_(expectedBytes) {}
    // Its fast reader points into the rows it is filling.
    RowsDecoder(const RowsDecoder&) = delete;
    RowsDecoder& operator=(const RowsDecoder&) = delete;
    void expectBytes(std::size_t bytes) { expectedBytes_ = bytes; }

    // Throws Error as soon as the bytes so far cannot begin a valid answer,
    // with the message Rows::decode gives; the decoder is spent then.
    void feed(std::string_view bytes);
    // The rows, once the whole body was fed. Throws Error when the body is
    // incomplete or lacks its columns or rows.
    Rows finish();

private:
    enum class State { Start, NotAnObject, FirstMember, NextMember, FirstRow, NextRow, End };

    // Reads the whole values `bytes` begins with; returns the bytes used.
    std::size_t read(std::string_view bytes);
    // The exact reader: what leads to the rows, or one row, or what follows them.
    std::size_t parse(std::string_view bytes);
    // The fast reader of rows as the writer writes them: plain numbers,
    // texts without escapes, no white space. It stops before a row that is
    // not whole or not of that form, keeping nothing of it.
    std::size_t readRowsFast(const char* begin, std::size_t size);
    bool readRowFast(const char*& at, const char* end);
    // What the fast reader needs of a column, at hand without indexing.
    struct FastColumn {
        Type type;
        Rows::ColumnData* data;
        std::array<char, 10>* lastDate;
    };
    bool readCellFast(const FastColumn& column, const char*& at, const char* end);
    void markNull(Rows::ColumnData& data, bool null);
    void dropRowsFrom(std::size_t row, const TextPool::Mark& mark);
    void startRows();
    void step(JsonCursor& cursor);
    // Reads what comes before another element of an array or object and
    // tells whether one does; at its end, goes on to `afterwards`.
    bool moreElements(JsonCursor& cursor, bool first, char closer, State afterwards);
    void readMember(JsonCursor& cursor);
    void readColumns(JsonCursor& cursor);
    void readRow(JsonCursor& cursor);
    void readCell(JsonCursor& cursor, std::size_t column);
    void readDeferredRows();
    void reserveRows(std::size_t sampleEndsAt);
    [[noreturn]] void failCell(std::size_t column, const std::string& what) const;

    State state_ = State::Start;
    Rows rows_;
    bool sawColumns_ = false;
    bool sawRows_ = false;
    std::string deferredRows_;  // a rows array that came before the columns
    std::string pending_;       // the bytes of the value a piece cut off
    std::size_t retryAt_ = 0;   // the size of pending_ worth a new try
    std::size_t fed_ = 0;
    std::size_t parsed_ = 0;  // bytes of whole values read
    std::size_t expectedBytes_;
    std::size_t rowsStartAt_ = 0;
    std::size_t longestRow_ = 0;  // in bytes, of the rows read so far
    std::string scratch_;
    // Per column, the last date ("yyyy-MM-dd") found valid; at first zero
    // bytes, which no date is.
    std::vector<std::array<char, 10>> lastDates_;
    std::vector<FastColumn> fastColumns_;
};

}  // namespace wire
