/*
 * Builds a sheet of nine sample cells and turns the filled ones into records. The constructor lays
 * out the cells in cells_, whose index order gives the cell number; reload() fills their pest
 * lists from lookup rows; takeSave() reads type, count and the sample choice into a RecordSave for
 * RecordWriter to store. A cell takes part when its type has a value, so the type box and not the
 * count decides what is stored. startOver() empties the cells for the next sheet.
 */
#include "modules/ipm/scouting_tab.h"

#include "modules/ipm/ipm_controls.h"
#include "modules/ipm/pick_list.h"
#include "modules/ipm/picture_box.h"
#include "modules/ipm/record_context.h"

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

#include <algorithm>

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
        // The origin is now the centre and the axes are turned, so width and height change places:
        // a label 40 wide and 200 high draws into a box from (-100, -20), 200 wide and 40 high.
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
    // takeSave() reads the number from the first word, so an entry has to start with its count and
    // a space.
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
            // The middle row's first cell has {9, 6}: ComboBox9 with SpinBox6 and TrackBar6. These
            // numbers go into the object names, not into the records.
            const auto [typeNumber, countNumber] = std::pair{cells[row][column][0], cells[row][column][1]};
            auto* cell = new QFrame(this);
            cell->setFixedWidth(200);
            auto* cellLayout = new QVBoxLayout(cell);
            cellLayout->setContentsMargins(0, 2, 0, 2);
            const QString where = QStringLiteral("%1 %2").arg(QString::fromLatin1(rows[row])).arg(column + 1);
            // Row 1, column 0 becomes index 3, which takeSave() stores as cell 4.
            Cell& sheet = cells_[std::size_t(row * 3 + column)];
            sheet.type = comboBox(cell, QStringLiteral("ComboBox%1").arg(typeNumber), where + QStringLiteral(" type"));
            sheet.count =
                countBox(cell, QStringLiteral("SpinBox%1").arg(countNumber), where + QStringLiteral(" count"), 500);
            sheet.track =
                slider(cell, QStringLiteral("TrackBar%1").arg(countNumber), where + QStringLiteral(" slider"));
            cellLayout->addWidget(sheet.type);
            cellLayout->addWidget(withSteps(sheet.count, where + QStringLiteral(" count")));
            cellLayout->addWidget(sheet.track);
            // One way: the slider sets the count, but a count typed in the box leaves the slider
            // where it is.
            connect(sheet.track, &QSlider::valueChanged, sheet.count, &QSpinBox::setValue);
            grid->addWidget(cell, row, column + 1);
        }
    }
    // Column 4 holds nothing; it takes the spare width so the fixed-width cells stay together on
    // the left.
    grid->setColumnStretch(4, 1);
    left->addLayout(grid, 1);

    Image2 = new PictureBox(this, QStringLiteral("Image2"));
    layout->addWidget(captioned(QStringLiteral("Photo"), Image2), 2);
}

void ScoutingTab::reload(const std::vector<LookupRow>& rows) {
    for (const Cell& cell : cells_) {
        // Read before clear(), which would lose the choice.
        const std::optional<int> chosen = pick_list::value(cell.type);
        cell.type->clear();
        // The blank item: a cell not sampled stores nothing.
        pick_list::addNone(cell.type);
        for (const LookupRow& row : rows)
            if (row.group == 182 && row.lookup != -1) pick_list::add(cell.type, row.response, row.lookup);
        pick_list::select(cell.type, chosen);
    }
}

RecordSave ScoutingTab::takeSave(const RecordContext& context) {
    // A count without a type does not make a cell sampled, while a type with a count of 0 does.
    const bool sampled = std::any_of(cells_.begin(), cells_.end(),
                                     [](const Cell& cell) { return pick_list::value(cell.type).has_value(); });
    if (!sampled) {
        throw SaveRefused{
            QStringLiteral("No cell has a pest yet, so nothing was stored. Choose the pest of each cell you "
                           "scouted and set its count (0 when none was found), then press Add again.")};
    }
    context.requirePlace(false);
    RecordSave save = context.newSave();
    // "100 Samples" gives "100", hence 100.
    const int samples = ComboBox1->currentText().section(QLatin1Char(' '), 0, 0).toInt();
    for (std::size_t number = 0; number < cells_.size(); ++number) {
        const Cell& cell = cells_[number];
        const std::optional<int> type = pick_list::value(cell.type);
        if (!type) continue;
        // Template kind 3 makes RecordWriter use the template provider and send IPMTEMPLATE along.
        save.records.push_back(
            {.description = QStringLiteral("IPM Scouting Cell %1 Record").arg(number + 1), .templateKind = 3});
        // Valid for this pass only: the next push_back may move the records.
        ipm_providers::RecordParams& params = save.records.back().params;
        context.fillCommon(params, QString(), QString());
        params.setInteger(QStringLiteral("IPMTYPE"), *type);
        params.setInteger(QStringLiteral("DATA1"), cell.count->value());
        // The position on the sheet, not a running count: with cells 2 and 5 filled, the two
        // records store 2 and 5.
        params.setInteger(QStringLiteral("DATA2"), int(number + 1));
        params.setInteger(QStringLiteral("DATA3"), samples);
    }
    // One photo for the whole sheet; RecordWriter links it to each record.
    if (Image2->photoFlag() > 0) save.photo = RecordSave::Photo::of(Image2->image());
    return save;
}

// The sample count stays: a scout keeps his sampling plan from sheet to sheet.
void ScoutingTab::startOver() {
    for (const Cell& cell : cells_) {
        pick_list::select(cell.type, std::nullopt);
        cell.track->setValue(0);
        // Set on its own, because a slider already at 0 sends no signal and a typed count would
        // stay.
        cell.count->setValue(0);
    }
}
