/*
 * Adds a single text field to the NotesTab form as template number 5. NotesTab::takeSave calls
 * fillFields, which stores the text as DATA15 after template_lists::required has looked at it, and
 * NotesTab::startOver calls emptyFields to clear it.
 */
#include "modules/ipm/maintenance_tab.h"

#include "modules/ipm/template_lists.h"

#include <QFormLayout>
#include <QLineEdit>

MaintenanceTab::MaintenanceTab(QWidget* parent)
    : NotesTab(5, QStringLiteral("Add Maintenance IPM Record"), QStringLiteral("IPM Maintenance Record"), parent) {
    editT5Work = new QLineEdit(this);
    editT5Work->setObjectName(QStringLiteral("editT5Work"));
    editT5Work->setAccessibleName(QStringLiteral("Work done"));
    editT5Work->setMaxLength(60);
    fields()->addRow(QStringLiteral("Work done"), editT5Work);
}

void MaintenanceTab::fillFields(ipm_providers::RecordParams& params) const {
    params.setString(QStringLiteral("DATA15"), template_lists::required(editT5Work));
}

void MaintenanceTab::emptyFields() { editT5Work->clear(); }
