// The record templates' controls: IPM Issue, Sticky Cards, Scouting, and the
// three notes-and-photo templates.
#include "modules/ipm/empty_date_edit.h"
#include "modules/ipm/ipm_controls.h"
#include "modules/ipm/ipm_screen.h"
#include "modules/ipm/picture_box.h"

#include "app/controls.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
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
    // The layout decides the height, while the width stays at 40 pixels, room for one line of text
    // turned on its side.
    RotatedLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
        setFixedWidth(40);
        // The text is painted by hand, so without an accessible name a screen reader would find
        // nothing to read here.
        setAccessibleName(text);
    }

protected:
    // Moves the origin to the middle of the widget and turns the axes a quarter turn
    // counter-clockwise, so text drawn along x runs from bottom to top.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(-90);
        // After the turn the sides swap: a widget 40 wide and 200 high gets the box (-100, -20,
        // 200, 40), centred on the new origin. With the sides unswapped, the text would have only
        // 40 pixels to run in.
        const QRect box(-height() / 2, -width() / 2, height(), width());
        painter.drawText(box, Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

// The tab is created without a parent, so the caller of a build method has to put the returned
// widget into a parent that will own it.
QWidget* newTab(const QString& name) {
    auto* tab = new QWidget;
    tab->setObjectName(name);
    return tab;
}

// The caption starts as the bare field number, such as "D7", and the object name lblT1D7 carries
// the same number.
QLabel* measurementCaption(QWidget* parent, int field) {
    auto* label = new QLabel(QStringLiteral("D%1").arg(field), parent);
    label->setObjectName(QStringLiteral("lblT1D%1").arg(field));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}  // namespace

// Builds the classification lists on the left, the grid of sixteen measurements beside them, and
// the memos and photo below. The controls are stored in members as they are made; the returned tab
// is their ancestor and deletes them with itself.
QWidget* Tfrm217::buildIssueTemplate() {
    QWidget* tab = newTab(QStringLiteral("Template01"));
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* upper = new QHBoxLayout;
    layout->addLayout(upper, 3);

    auto* classification = new QVBoxLayout;
    // Each entry refers to the member pointer itself, so the loop below sets the member through
    // entry.box. The array being const does not prevent that, since only the reference is fixed,
    // not the pointer behind it. The order of entries is the order on screen.
    const struct {
        QComboBox*& box;
        const char* name;
        const char* accessibleName;
    } boxes[] = {
        {ComboBoxTemplate01IPMCLASS, "ComboBoxTemplate01IPMCLASS", "Class"},
        {ComboBoxTemplate01IPMTYPE, "ComboBoxTemplate01IPMTYPE", "Type"},
        {ComboBoxTemplate01IPMSEVERITY, "ComboBoxTemplate01IPMSEVERITY", "Severity"},
        {ComboBoxTemplate01IPMZONE, "ComboBoxTemplate01IPMZONE", "Zone"},
        {ComboBoxTemplate01IPMSCALE, "ComboBoxTemplate01IPMSCALE", "Scale"},
        {ComboBoxTemplate01IPMSCOPE, "ComboBoxTemplate01IPMSCOPE", "Scope"},
        {ComboBoxTemplate01IPMSTATUS, "ComboBoxTemplate01IPMSTATUS", "Status"},
    };
    for (const auto& entry : boxes) {
        entry.box = comboBox(tab, QString::fromLatin1(entry.name), QString::fromLatin1(entry.accessibleName));
        entry.box->setToolTip(QString::fromLatin1(entry.accessibleName));
        entry.box->setMinimumHeight(30);
        classification->addWidget(entry.box);
    }
    classification->addStretch(1);
    upper->addLayout(classification, 1);

    // The grid has six columns, two groups of three; place fills one group in one row for each
    // measurement.
    auto* measurements = new QGridLayout;
    measurements->setVerticalSpacing(2);
    measurements->setHorizontalSpacing(6);
    upper->addLayout(measurements, 4);
    // Columns: left caption, entry, unit, right caption, entry, unit.
    const auto place = [&](int field, QWidget* entry, int row, int column) {
        // Fields are numbered from 1 to 16 as in the object names, the arrays from 0.
        const int index = field - 1;
        lblT1D[index] = measurementCaption(tab, field);
        combounitsT1D[index] =
            comboBox(tab, QStringLiteral("combounitsT1D%1").arg(field), QStringLiteral("Unit of D%1").arg(field));
        // The entry takes its accessible name from the caption as it reads now; a later change of
        // the label text does not carry over by itself.
        entry->setAccessibleName(lblT1D[index]->text());
        lblT1D[index]->setBuddy(entry);
        entry->setMinimumHeight(26);
        combounitsT1D[index]->setMinimumHeight(26);
        // Caption, entry and unit go into three neighbouring columns: a start of 0 uses columns 0
        // to 2, a start of 3 uses columns 3 to 5.
        measurements->addWidget(lblT1D[index], row, column);
        measurements->addWidget(entry, row, column + 1);
        measurements->addWidget(combounitsT1D[index], row, column + 2);
    };
    for (int field = 1; field <= 12; ++field) {
        QWidget* entry = nullptr;
        // Fields 5 to 8 take one decimal and live in their own array at index 0 to 3; the other
        // fields up to 12 are whole numbers.
        if (field >= 5 && field <= 8) {
            auto* box = new QDoubleSpinBox(tab);
            box->setDecimals(1);
            box->setRange(0, 10000);
            spinT1Decimal[field - 5] = box;
            entry = box;
        } else {
            auto* box = new QSpinBox(tab);
            box->setRange(0, 10000);
            // The whole-number array skips the decimal fields: field 4 lands at index 3, field 9
            // at index 4 and field 12 at index 7.
            spinT1Whole[field <= 4 ? field - 1 : field - 5] = box;
            entry = box;
        }
        entry->setObjectName(QStringLiteral("spinT1D%1").arg(field));
        // Fields 1 to 8 fill rows 0 to 7 of the left group, fields 9 to 12 rows 0 to 3 of the
        // right group.
        if (field <= 8)
            place(field, entry, field - 1, 0);
        else
            place(field, entry, field - 9, 3);
    }
    dateT1D13 = new EmptyDateEdit(tab, QStringLiteral("dateT1D13"));
    dateT1D14 = new EmptyDateEdit(tab, QStringLiteral("dateT1D14"));
    // The dates sit in rows 5 and 6 on the right, so row 4 there stays free as a gap after field
    // 12.
    place(13, dateT1D13, 5, 3);
    place(14, dateT1D14, 6, 3);
    editT1D15 = new QLineEdit(tab);
    editT1D15->setObjectName(QStringLiteral("editT1D15"));
    editT1D16 = new QLineEdit(tab);
    editT1D16->setObjectName(QStringLiteral("editT1D16"));
    // Fields 15 and 16 go to rows 8 and 9, below both groups, with a text box that needs more
    // width than place gives.
    for (auto [field, edit] : {std::pair{15, editT1D15}, std::pair{16, editT1D16}}) {
        const int row = field - 7;
        place(field, edit, row, 0);
        // place has already put the text box in column 1 and the unit in column 2. Both are taken
        // out of the grid, which leaves them children of the tab, and added again with the text
        // over columns 1 to 4 and the unit in column 5.
        measurements->removeWidget(edit);
        measurements->removeWidget(combounitsT1D[field - 1]);
        measurements->addWidget(edit, row, 1, 1, 4);
        measurements->addWidget(combounitsT1D[field - 1], row, 5);
    }
    measurements->setColumnStretch(1, 2);
    measurements->setColumnStretch(2, 2);
    measurements->setColumnStretch(3, 1);
    measurements->setColumnStretch(4, 2);
    measurements->setColumnStretch(5, 2);
    // Row 10 holds no control and takes the spare height, which keeps the rows above it close
    // together.
    measurements->setRowStretch(10, 1);

    auto* lower = new QHBoxLayout;
    layout->addLayout(lower, 2);
    MemoTemplate01Comments = memo(tab, QStringLiteral("MemoTemplate01Comments"), QStringLiteral("Comments"));
    MemoTemplate01Resolution = memo(tab, QStringLiteral("MemoTemplate01Resolution"), QStringLiteral("Resolution"));
    T1Image = new PictureBox(tab, QStringLiteral("T1Image"));
    lower->addWidget(captioned(QStringLiteral("Comments"), MemoTemplate01Comments), 1);
    lower->addWidget(captioned(QStringLiteral("Resolution"), MemoTemplate01Resolution), 1);
    lower->addWidget(captioned(QStringLiteral("Photo"), T1Image), 1);
    return tab;
}

// Puts three card cells above two memos on the left and the photo on the right, in a width ratio
// of 3 to 2, then adds hidden labels that take no part in the layout.
QWidget* Tfrm217::buildStickyCardsTemplate() {
    QWidget* tab = newTab(QStringLiteral("Template02"));
    auto* layout = new QHBoxLayout(tab);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* left = new QVBoxLayout;
    layout->addLayout(left, 3);

    auto* cards = new QHBoxLayout;
    // The first name begins with a small letter and the others with a capital, so the names are
    // listed and not made from the card number.
    const char* const boxNames[] = {"comboT2Sticky1", "ComboT2Sticky2", "ComboT2Sticky3"};
    for (int card = 0; card < 3; ++card) {
        auto* cell = new QFrame(tab);
        cell->setObjectName(QStringLiteral("PanelT2Sticky%1").arg(card + 1));
        cell->setFixedSize(200, 150);
        auto* cellLayout = new QVBoxLayout(cell);
        const QString which = QStringLiteral("Sticky card %1").arg(card + 1);
        comboT2Sticky[card] = comboBox(cell, QString::fromLatin1(boxNames[card]), which + QStringLiteral(" type"));
        comboT2Sticky[card]->setMaxVisibleItems(50);
        spinT2Sticky[card] =
            countBox(cell, QStringLiteral("spinT2Sticky%1").arg(card + 1), which + QStringLiteral(" count"), 500);
        trackT2Sticky[card] =
            slider(cell, QStringLiteral("trackT2Sticky%1").arg(card + 1), which + QStringLiteral(" slider"));
        // Naming QWidget* as the element type lets pointers to different control classes share one
        // loop.
        for (QWidget* control :
             std::initializer_list<QWidget*>{comboT2Sticky[card], spinT2Sticky[card], trackT2Sticky[card]}) {
            control->setMinimumHeight(36);
            cellLayout->addWidget(control);
        }
        cards->addWidget(cell);
    }
    cards->addStretch(1);
    left->addLayout(cards);

    auto* notes = new QHBoxLayout;
    // ComboBox2 and ComboBox3 stand as headings over the memos, each given its heading as an item
    // here.
    ComboBox2 = comboBox(tab, QStringLiteral("ComboBox2"), QStringLiteral("Comments"));
    ComboBox2->addItem(QStringLiteral("Comments"));
    ComboBox3 = comboBox(tab, QStringLiteral("ComboBox3"), QStringLiteral("Resolution"));
    ComboBox3->addItem(QStringLiteral("Resolution"));
    T2MemoComments = memo(tab, QStringLiteral("T2MemoComments"), QStringLiteral("Comments"));
    T2MemoResolution = memo(tab, QStringLiteral("T2MemoResolution"), QStringLiteral("Resolution"));
    for (auto [header, content] : {std::pair{ComboBox2, T2MemoComments}, std::pair{ComboBox3, T2MemoResolution}}) {
        auto* area = new QVBoxLayout;
        area->addWidget(header);
        area->addWidget(content, 1);
        notes->addLayout(area, 1);
    }
    left->addLayout(notes, 1);

    T2Image = new PictureBox(tab, QStringLiteral("T2Image"));
    layout->addWidget(captioned(QStringLiteral("Photo"), T2Image), 2);

    // These labels are in no layout and are never shown by this method; they carry a text under a
    // known object name. The initial text is what they hold until something else is set.
    const struct {
        QLabel*& holder;
        const char* name;
        const char* initial;
    } holders[] = {
        {T2DEFIPMCLASS, "T2DEFIPMCLASS", "Default IPMCLASS"},
        {T2DEFIPMTYPE, "T2DEFIPMTYPE", "Default IPMTYPE"},
        {T2DEFIPMSEVERITY, "T2DEFIPMSEVERITY", "Default IPMSEVERITY"},
        {T2DEFIPMSTATUS, "T2DEFIPMSTATUS", "Default IPMSTATUS"},
        {T2DEFIPMSCOPE, "T2DEFIPMSCOPE", "Default IPMSCOPE"},
        {T2DEFIPMSCALE, "T2DEFIPMSCALE", "Default IPMSCALE"},
        {T2DEFIPMZONE, "T2DEFIPMZONE", "Default IPMZONE"},
        {T2IPMTYPELIST, "T2IPMTYPELIST", "T2IPMTYPELIST"},
        {T2DEFIPMUNITS, "T2DEFIPMUNITS", "Default IPMUNITS"},
    };
    for (const auto& entry : holders) {
        entry.holder = new QLabel(QString::fromLatin1(entry.initial), tab);
        entry.holder->setObjectName(QString::fromLatin1(entry.name));
        // A child that is not hidden explicitly would appear in the tab's top left corner as soon
        // as the tab is shown.
        entry.holder->hide();
    }
    return tab;
}

// Builds a navigation row above a three by three grid of cells, with the photo on the right. The
// controls in the cells are not kept in members, so their object names are the way to reach them
// later.
QWidget* Tfrm217::buildScoutingTemplate() {
    QWidget* tab = newTab(QStringLiteral("Template03"));
    auto* layout = new QHBoxLayout(tab);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* left = new QVBoxLayout;
    layout->addLayout(left, 3);

    auto* nav = new QHBoxLayout;
    T3LeftNav =
        makeButton(tab, QStringLiteral("T3LeftNav"), QStringLiteral("Previous"), QStringLiteral("btnBlueStyle1"));
    T3NavRight = makeButton(tab, QStringLiteral("T3NavRight"), QStringLiteral("Next"), QStringLiteral("btnBlueStyle1"));
    for (QPushButton* button : {T3LeftNav, T3NavRight}) button->setFixedSize(110, 50);
    ComboBox1 = comboBox(tab, QStringLiteral("ComboBox1"), QStringLiteral("Samples"));
    for (const char* samples : {"25 Samples", "50 Samples", "75 Samples", "100 Samples", "150 Samples", "200 Samples"})
        ComboBox1->addItem(QString::fromLatin1(samples));
    // Index 3 counts from 0 and selects "100 Samples"; adding or reordering items above changes
    // what it selects.
    ComboBox1->setCurrentIndex(3);
    // Eleven characters is the length of "100 Samples", the longest kind of entry in the list.
    ComboBox1->setMinimumContentsLength(11);
    ProgressBar1 = new QProgressBar(tab);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setAccessibleName(QStringLiteral("Samples done"));
    ProgressBar1->setValue(12);
    Label7 = new QLabel(QStringLiteral("100 of 100"), tab);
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
    // The numbers in the table do not follow the position: the top left cell holds ComboBox4,
    // SpinBox1 and TrackBar1, the bottom left one ComboBox8, SpinBox5 and TrackBar5. The type
    // number is the count number plus 3 in each cell, which keeps clear of ComboBox1 to ComboBox3,
    // used elsewhere.
    for (int row = 0; row < 3; ++row) {
        grid->addWidget(new RotatedLabel(QString::fromLatin1(rows[row]), tab), row, 0);
        for (int column = 0; column < 3; ++column) {
            const auto [typeNumber, countNumber] = std::pair{cells[row][column][0], cells[row][column][1]};
            auto* cell = new QFrame(tab);
            cell->setFixedWidth(200);
            auto* cellLayout = new QVBoxLayout(cell);
            // Gives accessible names such as "Top 1 type" and "Bottom 3 count", since the cells
            // have no visible captions of their own.
            const QString where = QStringLiteral("%1 %2").arg(QString::fromLatin1(rows[row])).arg(column + 1);
            cellLayout->addWidget(
                comboBox(cell, QStringLiteral("ComboBox%1").arg(typeNumber), where + QStringLiteral(" type")));
            cellLayout->addWidget(
                countBox(cell, QStringLiteral("SpinBox%1").arg(countNumber), where + QStringLiteral(" count"), 500));
            cellLayout->addWidget(
                slider(cell, QStringLiteral("TrackBar%1").arg(countNumber), where + QStringLiteral(" slider")));
            // Column 0 belongs to the rotated row caption, so the cells start at column 1.
            grid->addWidget(cell, row, column + 1);
        }
    }
    // Column 4 is empty and takes the spare width, so the fixed cells stay together on the left.
    grid->setColumnStretch(4, 1);
    left->addLayout(grid, 1);

    Image2 = new PictureBox(tab, QStringLiteral("Image2"));
    layout->addWidget(captioned(QStringLiteral("Photo"), Image2), 2);
    return tab;
}

// Serves several templates: the three controls are handed back through the reference parameters,
// and their object names come from the last digit of the name. The name therefore has to end in
// the template's digit.
QWidget* Tfrm217::buildNotesTemplate(const QString& name, QPlainTextEdit*& comments, QPlainTextEdit*& resolution,
                                     PictureBox*& photo) {
    QWidget* tab = newTab(name);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(6, 6, 6, 6);
    // The stretch takes the height above the panel, which keeps its fixed 283 pixels at the bottom
    // of the tab.
    layout->addStretch(1);
    auto* bottom = new QWidget(tab);
    bottom->setFixedHeight(283);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    // Each template uses two memo numbers in a row: digit 4 gives 3 and 4, digit 5 gives 5 and 6,
    // digit 6 gives 7 and 8. Without a digit at the end, toInt returns 0 and the number would be
    // -5.
    const int first = name.right(1).toInt() * 2 - 5;  // Mapping: Memo3 and Memo4
    comments = memo(bottom, QStringLiteral("Memo%1").arg(first), QStringLiteral("Comments"));
    resolution = memo(bottom, QStringLiteral("Memo%1").arg(first + 1), QStringLiteral("Resolution"));
    photo = new PictureBox(bottom, QStringLiteral("T%1Image").arg(name.right(1)));
    row->addWidget(captioned(QStringLiteral("Comments"), comments), 1);
    row->addWidget(captioned(QStringLiteral("Resolution"), resolution), 1);
    row->addWidget(captioned(QStringLiteral("Photo"), photo), 1);
    layout->addWidget(bottom);
    return tab;
}
