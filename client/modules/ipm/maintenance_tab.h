// The Maintenance template (Template05): the work done at the location.
#pragma once

#include "modules/ipm/notes_tab.h"

class QLineEdit;

class MaintenanceTab : public NotesTab {
    Q_OBJECT
public:
    explicit MaintenanceTab(QWidget* parent = nullptr);

protected:
    void fillFields(ipm_providers::RecordParams& params) const override;
    void emptyFields() override;

private:
    QLineEdit* editT5Work = nullptr;
};
