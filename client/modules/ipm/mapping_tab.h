// The Mapping template (Template04): where a pest was found, with its
// severity and scope, at the location.
#pragma once

#include "modules/ipm/notes_tab.h"

class QComboBox;

class MappingTab : public NotesTab {
    Q_OBJECT
public:
    explicit MappingTab(QWidget* parent = nullptr);

    void reload(const std::vector<LookupRow>& rows) override;

protected:
    void fillFields(ipm_providers::RecordParams& params) const override;
    void emptyFields() override {}

private:
    QComboBox* comboT4Pest = nullptr;
    QComboBox* comboT4Severity = nullptr;
    QComboBox* comboT4Scope = nullptr;
};
