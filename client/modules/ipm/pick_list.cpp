/*
 * Stores an item's integer as its combo box item data. The blank item carries no data at all,
 * which is how the functions here tell "no value" from a real 0.
 */
#include "modules/ipm/pick_list.h"

#include <QComboBox>

namespace pick_list {

void add(QComboBox* box, const QString& text, int value) { box->addItem(text, value); }

void addNone(QComboBox* box) { box->addItem(QString()); }

std::optional<int> value(const QComboBox* box) {
    if (box->currentIndex() < 0 || !box->currentData().isValid()) return std::nullopt;
    return box->currentData().toInt();
}

bool selectValue(QComboBox* box, int value) {
    int match = -1;
    for (int i = 0; i < box->count(); ++i) {
        // An invalid variant converts to 0, so without the isValid test a search for 0 would match
        // the blank item.
        if (box->itemData(i).isValid() && box->itemData(i).toInt() == value) match = i;
    }
    if (match >= 0) box->setCurrentIndex(match);
    return match >= 0;
}

bool select(QComboBox* box, std::optional<int> value) {
    if (value) return selectValue(box, *value);
    const int none = box->count() > 0 && !box->itemData(0).isValid() ? 0 : -1;
    if (none >= 0) box->setCurrentIndex(none);
    return none >= 0;
}

}  // namespace pick_list
