/*
 * Adds three pick lists to the NotesTab form as template number 4. reload fills them from the
 * lookup groups 182, 183 and 196, and fillFields reads the chosen values back when
 * NotesTab::takeSave builds the record. Starting over leaves the selections as they are, since
 * emptyFields does nothing here.
 */
#include "modules/ipm/mapping_tab.h"

#include "modules/ipm/ipm_controls.h"
#include "modules/ipm/pick_list.h"
#include "modules/ipm/template_lists.h"

#include <QComboBox>
#include <QFormLayout>

MappingTab::MappingTab(QWidget* parent)
    : NotesTab(4, QStringLiteral("Add Mapping IPM Record"), QStringLiteral("IPM Mapping Record"), parent) {
    comboT4Pest = ipm_controls::comboBox(this, QStringLiteral("comboT4Pest"), QStringLiteral("Pest"));
    comboT4Severity = ipm_controls::comboBox(this, QStringLiteral("comboT4Severity"), QStringLiteral("Severity"));
    comboT4Scope = ipm_controls::comboBox(this, QStringLiteral("comboT4Scope"), QStringLiteral("Scope"));
    fields()->addRow(QStringLiteral("Pest"), comboT4Pest);
    fields()->addRow(QStringLiteral("Severity"), comboT4Severity);
    fields()->addRow(QStringLiteral("Scope"), comboT4Scope);
}

void MappingTab::reload(const std::vector<LookupRow>& rows) {
    template_lists::fill(comboT4Pest, rows, 182);
    template_lists::fill(comboT4Severity, rows, 183);
    template_lists::fill(comboT4Scope, rows, 196);
}

void MappingTab::fillFields(ipm_providers::RecordParams& params) const {
    params.setInteger(QStringLiteral("IPMTYPE"), template_lists::required(comboT4Pest));
    // pick_list::value yields nothing for a box without a selection, so severity and scope may go
    // out without a value; the pest alone passes through required.
    params.setInteger(QStringLiteral("IPMSEVERITY"), pick_list::value(comboT4Severity));
    params.setInteger(QStringLiteral("IPMSCOPE"), pick_list::value(comboT4Scope));
}
