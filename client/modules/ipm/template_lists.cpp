/*
 * Fills combo boxes from lookup rows and reads back the values a record cannot go without; a
 * missing one ends in refuse, which throws SaveRefused.
 */
#include "modules/ipm/template_lists.h"

#include "modules/ipm/pick_list.h"
#include "modules/ipm/record_save.h"

#include <QComboBox>
#include <QLineEdit>

namespace template_lists {
namespace {

[[noreturn]] void refuse(const QString& what) {
    throw SaveRefused{QStringLiteral("Choose or enter the %1 first. Nothing was stored.").arg(what)};
}

}  // namespace

void fill(QComboBox* box, const std::vector<LookupRow>& rows, int group) {
    // Read before clear empties the box, so that selectValue can put the old value back.
    const std::optional<int> chosen = pick_list::value(box);
    box->clear();
    for (const LookupRow& row : rows)
        if (row.group == group && row.lookup != -1) pick_list::add(box, row.response, row.lookup);
    // With no old value, or one gone from the list, the first item is chosen; an empty list leaves
    // index -1.
    if (!chosen || !pick_list::selectValue(box, *chosen)) box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

int required(const QComboBox* box) {
    const std::optional<int> value = pick_list::value(box);
    if (!value) refuse(box->accessibleName().toLower());
    return *value;
}

QString required(const QLineEdit* line) {
    const QString text = line->text().trimmed();
    if (text.isEmpty()) refuse(line->accessibleName().toLower());
    return text;
}

}  // namespace template_lists
