// The column tables of the Labour Manager's grids, in the providers' column order.
#pragma once

#include "modules/row_grid.h"

#include <vector>

namespace labour_columns {

const std::vector<GridColumnSpec>& workers();
const std::vector<GridColumnSpec>& punches();
const std::vector<GridColumnSpec>& history();
const std::vector<GridColumnSpec>& notes();

// Cells the handlers read.
inline constexpr int kWorkerNumber = 0, kWorkerName = 1, kWorkerPunches = 4, kWorkerSeconds = 6;
inline constexpr int kPunchActivity = 2, kPunchActivityName = 3, kPunchPath = 6, kPunchStation = 7, kPunchTimeType = 9,
                     kPunchGreenhouse = 10, kPunchPhase = 11;
inline constexpr int kNoteAuthor = 4;

}  // namespace labour_columns
