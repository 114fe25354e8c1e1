// The Scouting template (Template03): a sample sheet of nine cells (top,
// middle and bottom of three plants) with the sample navigation.
#pragma once

#include "modules/ipm/template_tab.h"

class PictureBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

class ScoutingTab : public TemplateTab {
    Q_OBJECT
public:
    explicit ScoutingTab(QWidget* parent = nullptr);

    QString addCaption() const override { return QStringLiteral("Add Scouting IPM Record"); }

signals:
    // Previous and Next take the next photo for now.
    void cameraRequested();

private:
    QPushButton* T3LeftNav = nullptr;
    QPushButton* T3NavRight = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label7 = nullptr;
    PictureBox* Image2 = nullptr;
};
