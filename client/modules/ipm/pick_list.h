// Combo boxes whose items carry an integer value beside their text.
#pragma once

#include <QString>

#include <optional>

class QComboBox;

namespace pick_list {

void add(QComboBox* box, const QString& text, int value);
// A blank first item that stands for no value, so a choice can be taken back.
void addNone(QComboBox* box);
// The selected item's value; nothing without a selection or on the blank item.
std::optional<int> value(const QComboBox* box);
// Selects the item with this value; with duplicates the last one. No match
// leaves the box as it is. True when an item was selected.
bool selectValue(QComboBox* box, int value);
// Selects `value`'s item, or the blank item for nothing; false when neither is there.
bool select(QComboBox* box, std::optional<int> value);

}  // namespace pick_list
