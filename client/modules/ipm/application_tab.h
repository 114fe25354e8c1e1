// The Application template (Template06): a treatment at the location, its
// target pest, product, rate, method, the day it was applied and the places
// it covered.
#pragma once

#include "modules/ipm/notes_tab.h"

#include <vector>

class EmptyDateEdit;
class IpmLocation;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class ApplicationTab : public NotesTab {
    Q_OBJECT
public:
    explicit ApplicationTab(const IpmLocation& location, QWidget* parent = nullptr);

    void reload(const std::vector<LookupRow>& rows) override;
    RecordSave takeSave(const RecordContext& context) override;
    // The location bar's greenhouse, path and bay join the places treated;
    // a place listed already stays listed once.
    void addPlace();
    void removePlace();

protected:
    void fillFields(ipm_providers::RecordParams& params) const override;
    void emptyFields() override;

private:
    void showPlaceButtons();

    const IpmLocation& location_;
    QComboBox* comboT6Pest = nullptr;
    QLineEdit* editT6Product = nullptr;
    QDoubleSpinBox* spinT6Rate = nullptr;
    QComboBox* comboT6RateUnit = nullptr;
    QLineEdit* editT6Method = nullptr;
    EmptyDateEdit* dateT6Applied = nullptr;
    QListWidget* listT6Places = nullptr;
    QPushButton* btnT6AddPlace = nullptr;
    QPushButton* btnT6RemovePlace = nullptr;
    QLabel* lblT6Places = nullptr;
    std::vector<RecordSave::Place> places_;  // as listed
};
