// The location bar across the top of the IPM screen: nine captioned pick
// lists that show the shared location and take the scout's choices into it.
#pragma once

#include "modules/ipm/ipm_location.h"
#include "modules/ipm/lookup_rows.h"

#include <QFrame>

#include <array>
#include <vector>

class ElidedComboBox;
class QComboBox;

class LocationBar : public QFrame {
    Q_OBJECT
public:
    LocationBar(IpmLocation& location, QWidget* parent);

    // Fills the nine lists from the pick-list rows and shows the location in
    // them: the place of the last save or the scout's choice where its item
    // is still listed, else the first item of a list every record needs and
    // nothing in the others.
    void reload(const std::vector<LookupRow>& rows);
    // Moves greenhouse, phase and path to the scout's punch, unless he chose
    // a place himself since; a value not listed leaves its box as it is.
    void prefill(int greenhouse, int phase, int path);

private:
    void showLocation(IpmLocation::Part part);
    void takeShown(IpmLocation::Part part);

    IpmLocation& location_;
    std::array<ElidedComboBox*, IpmLocation::kParts> boxes_{};
};
