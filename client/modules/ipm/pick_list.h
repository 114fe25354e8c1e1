// Combo boxes whose items carry an integer value beside their text.
#pragma once

#include <QString>

#include <optional>

class QComboBox;

namespace pick_list {

void add(QComboBox* box, const QString& text, int value);
// The selected item's value; nothing without a selection.
std::optional<int> value(const QComboBox* box);
// Selects the item with this value; with duplicates the last one. No match
// leaves the box as it is. True when an item was selected.
bool selectValue(QComboBox* box, int value);

}  // namespace pick_list
