#include "modules/ipm/scouting_tab.h"

#include "modules/ipm/ipm_controls.h"
#include "modules/ipm/picture_box.h"

#include "app/controls.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace ipm_controls;

namespace {

// A row caption written bottom to top, as on a printed scouting sheet.
class RotatedLabel : public QWidget {
public:
    RotatedLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
        setFixedWidth(40);
        setAccessibleName(text);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(-90);
        const QRect box(-height() / 2, -width() / 2, height(), width());
        painter.drawText(box, Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

}  // namespace

ScoutingTab::ScoutingTab(QWidget* parent) : TemplateTab(parent) {
    setObjectName(QStringLiteral("Template03"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* left = new QVBoxLayout;
    layout->addLayout(left, 3);

    auto* nav = new QHBoxLayout;
    T3LeftNav =
        makeButton(this, QStringLiteral("T3LeftNav"), QStringLiteral("Previous"), QStringLiteral("btnBlueStyle1"));
    T3NavRight =
        makeButton(this, QStringLiteral("T3NavRight"), QStringLiteral("Next"), QStringLiteral("btnBlueStyle1"));
    for (QPushButton* button : {T3LeftNav, T3NavRight}) {
        button->setFixedSize(110, 50);
        connect(button, &QPushButton::clicked, this, &ScoutingTab::cameraRequested);
    }
    ComboBox1 = comboBox(this, QStringLiteral("ComboBox1"), QStringLiteral("Samples"));
    for (const char* samples : {"25 Samples", "50 Samples", "75 Samples", "100 Samples", "150 Samples", "200 Samples"})
        ComboBox1->addItem(QString::fromLatin1(samples));
    ComboBox1->setCurrentIndex(3);
    ComboBox1->setMinimumContentsLength(11);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setAccessibleName(QStringLiteral("Samples done"));
    ProgressBar1->setValue(12);
    Label7 = new QLabel(QStringLiteral("100 of 100"), this);
    Label7->setObjectName(QStringLiteral("Label7"));
    nav->addWidget(T3LeftNav);
    nav->addWidget(ComboBox1, 1);
    nav->addWidget(ProgressBar1, 2);
    nav->addWidget(Label7);
    nav->addWidget(T3NavRight);
    left->addLayout(nav);

    auto* grid = new QGridLayout;
    const char* const rows[] = {"Top", "Middle", "Bottom"};
    // Control numbers per cell: type box, count box and slider.
    const int cells[3][3][2] = {{{4, 1}, {5, 2}, {6, 3}}, {{9, 6}, {10, 7}, {11, 8}}, {{8, 5}, {7, 4}, {12, 9}}};
    for (int row = 0; row < 3; ++row) {
        grid->addWidget(new RotatedLabel(QString::fromLatin1(rows[row]), this), row, 0);
        for (int column = 0; column < 3; ++column) {
            const auto [typeNumber, countNumber] = std::pair{cells[row][column][0], cells[row][column][1]};
            auto* cell = new QFrame(this);
            cell->setFixedWidth(200);
            auto* cellLayout = new QVBoxLayout(cell);
            cellLayout->setContentsMargins(0, 2, 0, 2);
            const QString where = QStringLiteral("%1 %2").arg(QString::fromLatin1(rows[row])).arg(column + 1);
            cellLayout->addWidget(
                comboBox(cell, QStringLiteral("ComboBox%1").arg(typeNumber), where + QStringLiteral(" type")));
            cellLayout->addWidget(withSteps(
                countBox(cell, QStringLiteral("SpinBox%1").arg(countNumber), where + QStringLiteral(" count"), 500),
                where + QStringLiteral(" count")));
            cellLayout->addWidget(
                slider(cell, QStringLiteral("TrackBar%1").arg(countNumber), where + QStringLiteral(" slider")));
            grid->addWidget(cell, row, column + 1);
        }
    }
    grid->setColumnStretch(4, 1);
    left->addLayout(grid, 1);

    Image2 = new PictureBox(this, QStringLiteral("Image2"));
    layout->addWidget(captioned(QStringLiteral("Photo"), Image2), 2);
}
