#include "modules/ipm/pick_list.h"

#include <QComboBox>

namespace pick_list {

void add(QComboBox* box, const QString& text, int value) { box->addItem(text, value); }

std::optional<int> value(const QComboBox* box) {
    if (box->currentIndex() < 0) return std::nullopt;
    return box->currentData().toInt();
}

bool selectValue(QComboBox* box, int value) {
    int match = -1;
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i).toInt() == value) match = i;
    }
    if (match >= 0) box->setCurrentIndex(match);
    return match >= 0;
}

}  // namespace pick_list
