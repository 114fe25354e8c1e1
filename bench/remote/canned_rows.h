// Provider answers of a chosen size for the client benchmarks, written by the
// same writer the server uses.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// Seven columns (integers, texts, a date-time, a float), and with a
// noteLength an eighth, a note of that many characters, which sets the size
// of the body.
std::string cannedRowsBody(int rows, std::size_t noteLength);

}  // namespace bench
