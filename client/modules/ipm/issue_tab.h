// The IPM Issue template (Template01): a general observation with its
// classification, sixteen measurements, comments, resolution and a photo.
#pragma once

#include "modules/ipm/lookup_rows.h"
#include "modules/ipm/template_tab.h"

#include <array>
#include <optional>
#include <vector>

class EmptyDateEdit;
class PictureBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

class IssueTab : public TemplateTab {
    Q_OBJECT
public:
    explicit IssueTab(QWidget* parent = nullptr);

    // Empties the template and fills its lists from the pick-list rows: the
    // first item of each classification list, the pest type of the last
    // saved record where it is still listed, no unit.
    void reload(const std::vector<LookupRow>& rows);

    QString addCaption() const override { return QStringLiteral("Add General IPM Issue Record"); }
    PictureBox* pictureBox() const override { return T1Image; }
    bool stores() const override { return true; }
    RecordSave takeSave(const RecordContext& context) override;
    void saved() override;

private:
    void buildClassification(class QHBoxLayout* upper);
    void buildMeasurements(class QHBoxLayout* upper);
    void empty();
    void applyLookup(const LookupRow& row);
    void captionMeasurement(int field, const QString& caption);
    void fillParams(ipm_providers::RecordParams& params, const RecordContext& context) const;

    QComboBox* ComboBoxTemplate01IPMCLASS = nullptr;
    QComboBox* ComboBoxTemplate01IPMTYPE = nullptr;
    QComboBox* ComboBoxTemplate01IPMSEVERITY = nullptr;
    QComboBox* ComboBoxTemplate01IPMZONE = nullptr;
    QComboBox* ComboBoxTemplate01IPMSCALE = nullptr;
    QComboBox* ComboBoxTemplate01IPMSCOPE = nullptr;
    QComboBox* ComboBoxTemplate01IPMSTATUS = nullptr;
    std::array<QLabel*, 16> lblT1D{};                // lblT1D1 ... lblT1D16
    std::array<QSpinBox*, 8> spinT1Whole{};          // spinT1D1 ... spinT1D4, spinT1D9 ... spinT1D12
    std::array<QDoubleSpinBox*, 4> spinT1Decimal{};  // spinT1D5 ... spinT1D8
    EmptyDateEdit* dateT1D13 = nullptr;
    EmptyDateEdit* dateT1D14 = nullptr;
    QLineEdit* editT1D15 = nullptr;
    QLineEdit* editT1D16 = nullptr;
    std::array<QComboBox*, 16> combounitsT1D{};  // combounitsT1D1 ... combounitsT1D16
    QPlainTextEdit* MemoTemplate01Comments = nullptr;
    QPlainTextEdit* MemoTemplate01Resolution = nullptr;
    PictureBox* T1Image = nullptr;

    std::optional<int> lastSavedType_;
};
