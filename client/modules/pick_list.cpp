/*
 * Fills, clears and reads combo boxes whose integer values are stored as item data.
 */
#include "modules/pick_list.h"

#include <QComboBox>
#include <QSignalBlocker>

void fillPickList(QComboBox* box, const std::vector<PickItem>& items) {
    const QSignalBlocker quiet(box);
    box->clear();
    for (const PickItem& item : items) box->addItem(item.text, item.value);
    // A combo box selects the first item added to it, so the selection is taken back.
    box->setCurrentIndex(-1);
}

void clearPickList(QComboBox* box) {
    const QSignalBlocker quiet(box);
    box->clear();
}

bool selectPickValue(QComboBox* box, int value) {
    const int index = box->findData(value);
    if (index < 0) return false;
    // Signals aren't blocked here, so a changed index is reported.
    box->setCurrentIndex(index);
    return true;
}

std::optional<int> pickValue(const QComboBox* box) {
    if (box->currentIndex() < 0) return std::nullopt;
    return box->currentData().toInt();
}
