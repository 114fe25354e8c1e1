/*
 * Writes a rows body in memory: the columns first, then each row cell by cell, then the finish.
 * Cell values depend only on the row number and note length, so equal arguments ask for equal
 * content. The writer calls in the loop must keep the order of the column list, with the note last
 * in both.
 */
#include "canned_rows.h"

#include "wire/json.h"

#include <vector>

namespace bench {

std::string cannedRowsBody(int rows, std::size_t noteLength) {
    const std::string note = std::string(noteLength, 'n');
    std::string body;
    wire::RowsWriter writer(body);
    std::vector<wire::Column> columns{{"EMPLOYEE", wire::Type::Integer}, {"FIRSTNAME", wire::Type::String},
                                      {"LASTNAME", wire::Type::String},  {"STARTING", wire::Type::DateTime},
                                      {"ACTIVITY", wire::Type::Integer}, {"ACTIVITYNAME", wire::Type::String},
                                      {"HOURS", wire::Type::Float}};
    if (noteLength > 0) columns.push_back({"NOTE", wire::Type::WideString});
    writer.columns(columns);
    for (int row = 0; row < rows; ++row) {
        writer.beginRow();
        writer.integer(100000 + row);
        writer.text("Firstname" + std::to_string(row % 97));
        writer.text("Lastname-" + std::to_string(row));
        // The minute runs from 10 to 59 and so needs no padding: row 49 gives 06:59 and row 50 is
        // back at 06:10.
        writer.text("2026-12-20T06:" + std::to_string(10 + row % 50) + ":00.000");
        writer.integer(400 + row % 40);
        writer.text("Harvesting, greenhouse " + std::to_string(row % 12));
        writer.real(0.25 * (row % 40));
        if (noteLength > 0) writer.text(note);
        writer.endRow();
    }
    writer.finish();
    return body;
}

}  // namespace bench
