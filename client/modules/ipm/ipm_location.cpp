/*
 * Both ways in, choose and show, end in set, which stores the name first and emits changed only
 * when the value differs, so a new name alone is stored without a signal.
 */
#include "modules/ipm/ipm_location.h"

void IpmLocation::choose(Part part, std::optional<int> value, const QString& name) {
    chosen_ = true;
    set(part, value, name);
}

void IpmLocation::show(Part part, std::optional<int> value, const QString& name) { set(part, value, name); }

void IpmLocation::set(Part part, std::optional<int> value, const QString& name) {
    names_[part] = value ? name : QString();
    if (values_[part] == value) return;
    values_[part] = value;
    emit changed(part);
}
