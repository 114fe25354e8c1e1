// Every cell of decoded rows as one text (kind and value), so that two
// decodings compare with one EXPECT_EQ that shows where they differ.
#pragma once

#include "wire/rows.h"

#include <string>
#include <vector>

std::vector<std::string> cellTexts(const wire::Rows& rows);
