// The Scouting template (Template03): a sample sheet of nine cells (top,
// middle and bottom of three plants) with the sample navigation. Each cell
// given a pest stores one record of its count, its cell and the samples.
#pragma once

#include "modules/ipm/lookup_rows.h"
#include "modules/ipm/template_tab.h"

#include <array>
#include <vector>

class PictureBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;

class ScoutingTab : public TemplateTab {
    Q_OBJECT
public:
    explicit ScoutingTab(QWidget* parent = nullptr);

    QString addCaption() const override { return QStringLiteral("Add Scouting IPM Record"); }
    PictureBox* pictureBox() const override { return Image2; }
    bool stores() const override { return true; }
    RecordSave takeSave(const RecordContext& context) override;
    void startOver() override;
    // The cells' pest lists from the lookups; a pest chosen before stays.
    void reload(const std::vector<LookupRow>& rows);

signals:
    // Previous and Next take the next photo for now.
    void cameraRequested();

private:
    struct Cell {
        QComboBox* type = nullptr;
        QSpinBox* count = nullptr;
        QSlider* track = nullptr;
    };

    QPushButton* T3LeftNav = nullptr;
    QPushButton* T3NavRight = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label7 = nullptr;
    PictureBox* Image2 = nullptr;
    // Top left first, row by row: the cell number a record stores.
    std::array<Cell, 9> cells_{};
};
