// The pick lists of the Mapping, Maintenance and Application templates.
#pragma once

#include "modules/ipm/lookup_rows.h"

#include <QString>

#include <vector>

class QComboBox;
class QLineEdit;

namespace template_lists {

// The box's items from one lookup group (the "(none)" and "(all)" rows left
// out); the value chosen before stays chosen while the list holds it.
void fill(QComboBox* box, const std::vector<LookupRow>& rows, int group);
// The box's value; a record without it is refused, naming the box.
int required(const QComboBox* box);
// The line's text; a record without it is refused, naming the line.
QString required(const QLineEdit* line);

}  // namespace template_lists
