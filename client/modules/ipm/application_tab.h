// The Application template (Template06): a treatment at the location, its
// target pest, product, rate, method and the day it was applied.
#pragma once

#include "modules/ipm/notes_tab.h"

class EmptyDateEdit;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

class ApplicationTab : public NotesTab {
    Q_OBJECT
public:
    explicit ApplicationTab(QWidget* parent = nullptr);

    void reload(const std::vector<LookupRow>& rows) override;

protected:
    void fillFields(ipm_providers::RecordParams& params) const override;
    void emptyFields() override;

private:
    QComboBox* comboT6Pest = nullptr;
    QLineEdit* editT6Product = nullptr;
    QDoubleSpinBox* spinT6Rate = nullptr;
    QComboBox* comboT6RateUnit = nullptr;
    QLineEdit* editT6Method = nullptr;
    EmptyDateEdit* dateT6Applied = nullptr;
};
