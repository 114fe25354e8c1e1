// Pick lists: combo boxes whose items carry an integer value beside their text.
#pragma once

#include <QString>

#include <optional>
#include <vector>

class QComboBox;

struct PickItem {
    QString text;
    int value = 0;
};

// Replaces the items without a change signal; no item is selected afterwards.
void fillPickList(QComboBox* box, const std::vector<PickItem>& items);
// Empties the box without a change signal.
void clearPickList(QComboBox* box);
// Selects the first item of that value; keeps the present selection when none has it.
bool selectPickValue(QComboBox* box, int value);
// The value of the selected item; nothing when no item is selected.
std::optional<int> pickValue(const QComboBox* box);
