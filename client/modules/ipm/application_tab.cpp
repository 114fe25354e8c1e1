#include "modules/ipm/application_tab.h"

#include "modules/ipm/empty_date_edit.h"
#include "modules/ipm/ipm_controls.h"
#include "modules/ipm/pick_list.h"
#include "modules/ipm/template_lists.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>

namespace {

QLineEdit* line(QWidget* parent, const QString& name, const QString& accessibleName) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(accessibleName);
    edit->setMaxLength(60);
    return edit;
}

}  // namespace

ApplicationTab::ApplicationTab(QWidget* parent)
    : NotesTab(6, QStringLiteral("Add Application IPM Record"), QStringLiteral("IPM Application Record"), parent) {
    comboT6Pest = ipm_controls::comboBox(this, QStringLiteral("comboT6Pest"), QStringLiteral("Target pest"));
    editT6Product = line(this, QStringLiteral("editT6Product"), QStringLiteral("Product"));
    spinT6Rate = new QDoubleSpinBox(this);
    spinT6Rate->setObjectName(QStringLiteral("spinT6Rate"));
    spinT6Rate->setAccessibleName(QStringLiteral("Rate"));
    spinT6Rate->setRange(0, 10000);
    spinT6Rate->setDecimals(2);
    comboT6RateUnit = ipm_controls::comboBox(this, QStringLiteral("comboT6RateUnit"), QStringLiteral("Rate unit"));
    editT6Method = line(this, QStringLiteral("editT6Method"), QStringLiteral("Method"));
    dateT6Applied = new EmptyDateEdit(this, QStringLiteral("dateT6Applied"));
    dateT6Applied->setAccessibleName(QStringLiteral("Day applied"));
    dateT6Applied->setMinimumHeight(40);  // a finger's size
    auto* rate = new QWidget(this);
    auto* rateRow = new QHBoxLayout(rate);
    rateRow->setContentsMargins(0, 0, 0, 0);
    rateRow->addWidget(ipm_controls::withSteps(spinT6Rate, QStringLiteral("rate")), 1);
    rateRow->addWidget(comboT6RateUnit, 1);
    fields()->addRow(QStringLiteral("Target pest"), comboT6Pest);
    fields()->addRow(QStringLiteral("Product"), editT6Product);
    fields()->addRow(QStringLiteral("Rate"), rate);
    fields()->addRow(QStringLiteral("Method"), editT6Method);
    fields()->addRow(QStringLiteral("Day applied"), dateT6Applied);
}

void ApplicationTab::reload(const std::vector<LookupRow>& rows) {
    template_lists::fill(comboT6Pest, rows, 182);
    const std::optional<int> unit = pick_list::value(comboT6RateUnit);
    comboT6RateUnit->clear();
    pick_list::addNone(comboT6RateUnit);
    for (const LookupRow& row : rows)
        if (row.group == 201 && row.lookup != -1) pick_list::add(comboT6RateUnit, row.response, row.lookup);
    pick_list::select(comboT6RateUnit, unit);
}

void ApplicationTab::fillFields(ipm_providers::RecordParams& params) const {
    params.setInteger(QStringLiteral("IPMTYPE"), template_lists::required(comboT6Pest));
    params.setString(QStringLiteral("DATA15"), template_lists::required(editT6Product));
    params.setFloat(QStringLiteral("DATA5"), spinT6Rate->value());
    params.setInteger(QStringLiteral("DATAUNITS5"), pick_list::value(comboT6RateUnit));
    params.setString(QStringLiteral("DATA16"), editT6Method->text().trimmed());
    params.setDate(QStringLiteral("DATA13"), dateT6Applied->value());  // none: the record's day
}

void ApplicationTab::emptyFields() {
    editT6Product->clear();
    spinT6Rate->setValue(0);
    comboT6RateUnit->setCurrentIndex(0);
    editT6Method->clear();
    dateT6Applied->setEmpty();
}
