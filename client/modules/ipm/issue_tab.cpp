/*
 * Builds the form for a general observation, fills its lists from lookup rows and turns its
 * contents into a record to be saved. The constructor creates the controls once; reload then
 * empties them and hands each row to applyLookup, which adds a list item or renames a measurement.
 * takeSave refuses while a classification list has no selection, and otherwise lets fillParams
 * copy the controls into the record's parameters. saved remembers the pest type, which the next
 * reload selects again. The measurement arrays are shared by these steps, and their index rules
 * have to agree between building and saving.
 */
#include "modules/ipm/issue_tab.h"

#include "modules/ipm/empty_date_edit.h"
#include "modules/ipm/ipm_controls.h"
#include "modules/ipm/pick_list.h"
#include "modules/ipm/picture_box.h"
#include "modules/ipm/record_context.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace ipm_controls;

namespace {

// Entries and unit lists share this height so that they line up across a grid row.
constexpr int kRowHeight = 40;

QString unitName(const QString& caption) { return QStringLiteral("Unit of ") + caption; }

}  // namespace

// After the constructor every control member is set, so the other methods use them without null
// checks.
IssueTab::IssueTab(QWidget* parent) : TemplateTab(parent) {
    setObjectName(QStringLiteral("Template01"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* upper = new QHBoxLayout;
    layout->addLayout(upper);
    buildClassification(upper);
    buildMeasurements(upper);

    auto* lower = new QHBoxLayout;
    layout->addLayout(lower, 1);  // the room the measurements leave
    MemoTemplate01Comments = memo(this, QStringLiteral("MemoTemplate01Comments"), QStringLiteral("Comments"));
    MemoTemplate01Resolution = memo(this, QStringLiteral("MemoTemplate01Resolution"), QStringLiteral("Resolution"));
    T1Image = new PictureBox(this, QStringLiteral("T1Image"));
    lower->addWidget(captioned(QStringLiteral("Comments"), MemoTemplate01Comments), 1);
    lower->addWidget(captioned(QStringLiteral("Resolution"), MemoTemplate01Resolution), 1);
    lower->addWidget(captioned(QStringLiteral("Photo"), T1Image), 1);
}

void IssueTab::buildClassification(QHBoxLayout* upper) {
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    // Holds references to the member pointers, so the loop creates each box and stores it in its
    // member in one step.
    const struct {
        QComboBox*& box;
        const char* name;
        const char* caption;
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
        entry.box = comboBox(this, QString::fromLatin1(entry.name), QString::fromLatin1(entry.caption));
        entry.box->setFixedHeight(36);
        column->addWidget(smallCaption(this, QString::fromLatin1(entry.caption), entry.box));
        column->addWidget(entry.box);
        column->addSpacing(3);
    }
    column->addStretch(1);
    upper->addLayout(column, 1);
}

// Lays out the sixteen fields in two groups side by side, with the two text fields across both
// groups below them. The local place does the same work for each field, whatever the kind of its
// entry.
void IssueTab::buildMeasurements(QHBoxLayout* upper) {
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(4);
    grid->setHorizontalSpacing(6);
    upper->addLayout(grid, 4);
    // Columns: left caption, entry, unit, right caption, entry, unit.
    const auto place = [&](int field, QWidget* entry, int row, int column, int span) {
        const int index = field - 1;
        lblT1D[index] = new QLabel(QStringLiteral("D%1").arg(field), this);
        lblT1D[index]->setObjectName(QStringLiteral("lblT1D%1").arg(field));
        lblT1D[index]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The buddy has to be set before captionMeasurement runs at the end of place, because that
        // method finds the entry through it.
        lblT1D[index]->setBuddy(entry);
        // The unit list gets no name here; captionMeasurement gives it one that follows the
        // caption.
        combounitsT1D[index] = comboBox(this, QStringLiteral("combounitsT1D%1").arg(field), QString());
        entry->setFixedHeight(kRowHeight);
        combounitsT1D[index]->setFixedHeight(kRowHeight);
        // The cast is valid because fields 1 to 12 are created as spin boxes below. Dates and
        // texts give null and go into the grid without step buttons.
        auto* number = field <= 12 ? static_cast<QAbstractSpinBox*>(entry) : nullptr;
        grid->addWidget(lblT1D[index], row, column);
        grid->addWidget(number ? withSteps(number, lblT1D[index]->text()) : entry, row, column + 1, 1, span);
        // The unit follows the last column of the entry: field 1 with a span of 1 has it in column
        // 2, field 15 with a span of 4 in column 5.
        grid->addWidget(combounitsT1D[index], row, column + span + 1);
        captionMeasurement(field, lblT1D[index]->text());
    };
    for (int field = 1; field <= 12; ++field) {
        QWidget* entry = nullptr;
        if (field >= 5 && field <= 8) {
            auto* box = new QDoubleSpinBox(this);
            box->setDecimals(1);
            box->setRange(0, 10000);
            spinT1Decimal[field - 5] = box;
            entry = box;
        } else {
            auto* box = new QSpinBox(this);
            box->setRange(0, 10000);
            // Fields 1 to 4 use index 0 to 3 and fields 9 to 12 index 4 to 7. fillParams relies on
            // this same split.
            spinT1Whole[field <= 4 ? field - 1 : field - 5] = box;
            entry = box;
        }
        // The name has to be set before place, since captionMeasurement looks up the step buttons
        // by it.
        entry->setObjectName(QStringLiteral("spinT1D%1").arg(field));
        if (field <= 8)
            place(field, entry, field - 1, 0, 1);
        else
            place(field, entry, field - 9, 3, 1);
    }
    dateT1D13 = new EmptyDateEdit(this, QStringLiteral("dateT1D13"));
    dateT1D14 = new EmptyDateEdit(this, QStringLiteral("dateT1D14"));
    place(13, dateT1D13, 5, 3, 1);
    place(14, dateT1D14, 6, 3, 1);
    editT1D15 = new QLineEdit(this);
    editT1D15->setObjectName(QStringLiteral("editT1D15"));
    editT1D16 = new QLineEdit(this);
    editT1D16->setObjectName(QStringLiteral("editT1D16"));
    place(15, editT1D15, 8, 0, 4);
    place(16, editT1D16, 9, 0, 4);
    for (const int column : {1, 2, 4, 5}) grid->setColumnStretch(column, 2);
    grid->setColumnStretch(3, 1);
}

// Changes the visible caption and the accessible names that depend on it together, so they cannot
// drift apart. The field must be from 1 to 16.
void IssueTab::captionMeasurement(int field, const QString& caption) {
    QWidget* entry = lblT1D[field - 1]->buddy();
    lblT1D[field - 1]->setText(caption);
    entry->setAccessibleName(caption);
    combounitsT1D[field - 1]->setAccessibleName(unitName(caption));
    for (const char* step : {"Less", "More"}) {
        // For field 5 this looks for spinT1D5Less and spinT1D5More anywhere below the tab. An
        // entry without such buttons is simply passed over.
        if (auto* button = findChild<QWidget*>(entry->objectName() + QLatin1String(step)))
            button->setAccessibleName(QLatin1String(step) + QLatin1Char(' ') + caption);
    }
}

// Clears lists, memos and values, but leaves the measurement captions and the photo as they are.
void IssueTab::empty() {
    for (QComboBox* box : {ComboBoxTemplate01IPMTYPE, ComboBoxTemplate01IPMSEVERITY, ComboBoxTemplate01IPMCLASS,
                           ComboBoxTemplate01IPMSCALE, ComboBoxTemplate01IPMZONE, ComboBoxTemplate01IPMSTATUS,
                           ComboBoxTemplate01IPMSCOPE})
        box->clear();
    MemoTemplate01Comments->clear();
    MemoTemplate01Resolution->clear();
    for (QComboBox* box : combounitsT1D) {
        // The "none" entry goes in straight after clearing, so it comes first and reload can
        // select it by index 0.
        box->clear();
        pick_list::addNone(box);
    }
    for (QSpinBox* box : spinT1Whole) box->setValue(0);
    for (QDoubleSpinBox* box : spinT1Decimal) box->setValue(0);
    dateT1D13->setEmpty();
    dateT1D14->setEmpty();
    editT1D15->clear();
    editT1D16->clear();
}

// Emptying comes first, otherwise a second reload would add the same items again.
void IssueTab::reload(const std::vector<LookupRow>& rows) {
    empty();
    for (const LookupRow& row : rows) applyLookup(row);
    // A list that got no rows ends at index -1, which takeSave later refuses.
    for (QComboBox* box : {ComboBoxTemplate01IPMTYPE, ComboBoxTemplate01IPMSEVERITY, ComboBoxTemplate01IPMCLASS,
                           ComboBoxTemplate01IPMSCALE, ComboBoxTemplate01IPMZONE, ComboBoxTemplate01IPMSTATUS,
                           ComboBoxTemplate01IPMSCOPE})
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    // A scout records one pest after another at one place.
    if (lastSavedType_) pick_list::selectValue(ComboBoxTemplate01IPMTYPE, *lastSavedType_);
    for (QComboBox* box : combounitsT1D) box->setCurrentIndex(0);
}

// The group number decides which control a row belongs to; rows of other groups are ignored.
void IssueTab::applyLookup(const LookupRow& row) {
    const auto add = [&](QComboBox* box) { pick_list::add(box, row.response, row.lookup); };
    switch (row.group) {
    case 182: add(ComboBoxTemplate01IPMTYPE); break;
    case 183: add(ComboBoxTemplate01IPMSEVERITY); break;
    case 192: add(ComboBoxTemplate01IPMCLASS); break;
    case 193: add(ComboBoxTemplate01IPMSCALE); break;
    case 194:
        if (row.lookup != -1) add(ComboBoxTemplate01IPMZONE);
        break;
    case 195: add(ComboBoxTemplate01IPMSTATUS); break;
    case 196: add(ComboBoxTemplate01IPMSCOPE); break;
    case 197:
        // In this group the lookup is the field number and the response its caption. The range
        // check keeps the index inside the sixteen-element arrays.
        if (row.lookup >= 1 && row.lookup <= 16) captionMeasurement(row.lookup, row.response);
        break;
    case 201:
        if (row.lookup != -1) {
            // One unit row is added to all sixteen unit lists, so each field offers the same
            // units.
            for (QComboBox* box : combounitsT1D) add(box);
        }
        break;
    default: break;
    }
}

// Checks come before anything is built, so a refusal leaves no half-made record. The first list in
// this order without a selection is the one named in the message.
RecordSave IssueTab::takeSave(const RecordContext& context) {
    for (const QComboBox* box : {ComboBoxTemplate01IPMCLASS, ComboBoxTemplate01IPMTYPE, ComboBoxTemplate01IPMSEVERITY,
                                 ComboBoxTemplate01IPMSCOPE, ComboBoxTemplate01IPMSCALE, ComboBoxTemplate01IPMZONE,
                                 ComboBoxTemplate01IPMSTATUS}) {
        if (box->currentIndex() >= 0) continue;
        throw SaveRefused{
            QStringLiteral("The %1 list has nothing selected (its list came back empty), so the record cannot be "
                           "saved. Nothing was stored; press Reset to load the lists again.")
                .arg(box->accessibleName())};
    }
    context.requirePlace(false);
    RecordSave save = context.newSave();
    save.records.push_back({.description = QStringLiteral("IPM General Issue Record")});
    // Fills the parameters in place, in the record just added to the save.
    fillParams(save.records.back().params, context);
    if (T1Image->photoFlag() > 0) save.photo = RecordSave::Photo::of(T1Image->image());
    return save;
}

// Reads the list as it stands, so it has to be called before a reload clears the selection.
void IssueTab::saved() { lastSavedType_ = pick_list::value(ComboBoxTemplate01IPMTYPE); }

void IssueTab::fillParams(ipm_providers::RecordParams& params, const RecordContext& context) const {
    context.fillCommon(params, MemoTemplate01Comments->toPlainText(), MemoTemplate01Resolution->toPlainText());
    const std::pair<const char*, const QComboBox*> classification[] = {
        {"IPMCLASS", ComboBoxTemplate01IPMCLASS},       {"IPMTYPE", ComboBoxTemplate01IPMTYPE},
        {"IPMSEVERITY", ComboBoxTemplate01IPMSEVERITY}, {"IPMSCOPE", ComboBoxTemplate01IPMSCOPE},
        {"IPMSCALE", ComboBoxTemplate01IPMSCALE},       {"IPMZONE", ComboBoxTemplate01IPMZONE},
        {"IPMSTATUS", ComboBoxTemplate01IPMSTATUS},
    };
    for (const auto& [name, box] : classification) params.setInteger(QString::fromLatin1(name), pick_list::value(box));
    // One pass fills three groups of four: i = 0 writes DATA1, DATA5 and DATA9, and i = 3 writes
    // DATA4, DATA8 and DATA12, the last from spinT1Whole[7].
    for (int i = 0; i < 4; ++i) {
        params.setInteger(QStringLiteral("DATA%1").arg(i + 1), spinT1Whole[i]->value());
        params.setFloat(QStringLiteral("DATA%1").arg(i + 5), spinT1Decimal[i]->value());
        params.setInteger(QStringLiteral("DATA%1").arg(i + 9), spinT1Whole[i + 4]->value());
    }
    params.setDate(QStringLiteral("DATA13"), dateT1D13->value());
    params.setDate(QStringLiteral("DATA14"), dateT1D14->value());
    params.setString(QStringLiteral("DATA15"), editT1D15->text());
    params.setString(QStringLiteral("DATA16"), editT1D16->text());
    // Units are sent for all sixteen fields, also for those whose value was left at zero or empty.
    for (int i = 0; i < 16; ++i)
        params.setInteger(QStringLiteral("DATAUNITS%1").arg(i + 1), pick_list::value(combounitsT1D[i]));
}
