/*
 * Builds the input fields of an application record and keeps a list of treated places beside them.
 * Places come from the location bar: addPlace() reads its present values, and takeSave() copies
 * the collected places into the record that NotesTab prepared. places_ and the rows of
 * listT6Places run in parallel, index for index, so both must change together. showPlaceButtons()
 * derives the button states and the count text from the location, the selection and places_, and
 * runs after each change to them.
 */
#include "modules/ipm/application_tab.h"

#include "modules/ipm/empty_date_edit.h"
#include "modules/ipm/ipm_controls.h"
#include "modules/ipm/ipm_location.h"
#include "modules/ipm/pick_list.h"
#include "modules/ipm/template_lists.h"

#include "app/style.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLineEdit* line(QWidget* parent, const QString& name, const QString& accessibleName) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(accessibleName);
    edit->setMaxLength(60);
    return edit;
}

}  // namespace

// The NotesTab base is built first, so fields() and beside() can be filled here. The location is
// held by reference and must outlive the tab.
ApplicationTab::ApplicationTab(const IpmLocation& location, QWidget* parent)
    : NotesTab(6, QStringLiteral("Add Application IPM Record"), QStringLiteral("IPM Application Record"), parent),
      location_(location) {
    comboT6Pest = ipm_controls::comboBox(this, QStringLiteral("comboT6Pest"), QStringLiteral("Target pest"));
    editT6Product = line(this, QStringLiteral("editT6Product"), QStringLiteral("Product"));
    spinT6Rate = new QDoubleSpinBox(this);
    spinT6Rate->setObjectName(QStringLiteral("spinT6Rate"));
    spinT6Rate->setAccessibleName(QStringLiteral("Rate"));
    spinT6Rate->setRange(0, 10000);
    spinT6Rate->setDecimals(2);
    comboT6RateUnit = ipm_controls::comboBox(this, QStringLiteral("comboT6RateUnit"), QStringLiteral("Rate unit"));
    editT6Method = line(this, QStringLiteral("editT6Method"), QStringLiteral("Method"));
    dateT6Applied = new EmptyDateEdit(this, QStringLiteral("dateT6Applied"));
    dateT6Applied->setAccessibleName(QStringLiteral("Day applied"));
    dateT6Applied->setMinimumHeight(40);  // a finger's size
    // Rate and unit share one form row, so they need a widget of their own to hold the two side by
    // side.
    auto* rate = new QWidget(this);
    auto* rateRow = new QHBoxLayout(rate);
    rateRow->setContentsMargins(0, 0, 0, 0);
    rateRow->addWidget(ipm_controls::withSteps(spinT6Rate, QStringLiteral("rate")), 1);
    rateRow->addWidget(comboT6RateUnit, 1);
    fields()->addRow(QStringLiteral("Target pest"), comboT6Pest);
    fields()->addRow(QStringLiteral("Product"), editT6Product);
    fields()->addRow(QStringLiteral("Rate"), rate);
    fields()->addRow(QStringLiteral("Method"), editT6Method);
    fields()->addRow(QStringLiteral("Day applied"), dateT6Applied);

    auto* places = new QWidget(this);
    auto* placesLayout = new QVBoxLayout(places);
    placesLayout->setContentsMargins(0, 0, 0, 0);
    listT6Places = new QListWidget(places);
    listT6Places->setObjectName(QStringLiteral("listT6Places"));
    listT6Places->setAccessibleName(QStringLiteral("Places treated"));
    listT6Places->setStyleSheet(QStringLiteral("QListWidget::item { min-height: 36px; }"));
    // A long greenhouse name wraps: the path and bay at its end tell places apart.
    listT6Places->setWordWrap(true);
    listT6Places->setSpacing(3);
    // Names wrap to the list's width, so there is nothing to scroll to sideways.
    listT6Places->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lblT6Places = new QLabel(places);
    lblT6Places->setObjectName(QStringLiteral("lblT6Places"));
    lblT6Places->setWordWrap(true);
    btnT6AddPlace = new QPushButton(QStringLiteral("Add Place"), places);
    btnT6AddPlace->setObjectName(QStringLiteral("btnT6AddPlace"));
    btnT6RemovePlace = new QPushButton(QStringLiteral("Remove Place"), places);
    btnT6RemovePlace->setObjectName(QStringLiteral("btnT6RemovePlace"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {btnT6AddPlace, btnT6RemovePlace}) {
        button->setAccessibleName(button->text());
        button->setMinimumHeight(44);
        style::setStyleLookup(button, QStringLiteral("btnBlueStyle1"));
        buttons->addWidget(button);
    }
    placesLayout->addWidget(listT6Places, 1);
    placesLayout->addWidget(lblT6Places);
    placesLayout->addLayout(buttons);
    beside()->addWidget(ipm_controls::captioned(QStringLiteral("Places treated"), places));
    connect(btnT6AddPlace, &QPushButton::clicked, this, &ApplicationTab::addPlace);
    connect(btnT6RemovePlace, &QPushButton::clicked, this, &ApplicationTab::removePlace);
    connect(listT6Places, &QListWidget::itemSelectionChanged, this, &ApplicationTab::showPlaceButtons);
    // A new choice in the location bar can allow or forbid Add Place, with no action in this tab.
    connect(&location_, &IpmLocation::changed, this, &ApplicationTab::showPlaceButtons);
    // Sets the first state: Remove Place disabled, the label saying that none are added, and Add
    // Place following the location as it already stands.
    showPlaceButtons();
}

// Refills both pick lists from fresh lookup rows: group 182 for the pests, group 201 for the rate
// units.
void ApplicationTab::reload(const std::vector<LookupRow>& rows) {
    template_lists::fill(comboT6Pest, rows, 182);
    // Read before clear(), which would lose the choice; it is handed to select() once the list is
    // filled again.
    const std::optional<int> unit = pick_list::value(comboT6RateUnit);
    comboT6RateUnit->clear();
    pick_list::addNone(comboT6RateUnit);
    // Rows with lookup -1 are left out; the entry for no unit was already added above, so it stays
    // first.
    for (const LookupRow& row : rows)
        if (row.group == 201 && row.lookup != -1) pick_list::add(comboT6RateUnit, row.response, row.lookup);
    pick_list::select(comboT6RateUnit, unit);
}

// Adds the treated places to the save that NotesTab builds. They go to the last record, so the
// base must have put at least one there. Only greenhouse, path and bay are copied; the other
// members of each Place start at their defaults.
RecordSave ApplicationTab::takeSave(const RecordContext& context) {
    RecordSave save = NotesTab::takeSave(context);
    // Keys of their own: a press after a save given up must not repeat its writes' keys.
    for (const RecordSave::Place& place : places_)
        save.records.back().places.push_back({.greenhouse = place.greenhouse, .path = place.path, .bay = place.bay});
    return save;
}

// A place needs a greenhouse and a path, while the bay may be absent. The check repeats the
// button's condition because the method is public and can be called without the button.
void ApplicationTab::addPlace() {
    const std::optional<int> greenhouse = location_.value(IpmLocation::Greenhouse);
    const std::optional<int> path = location_.value(IpmLocation::Path);
    if (!greenhouse || !path) return;
    const RecordSave::Place place{.greenhouse = *greenhouse, .path = *path, .bay = location_.value(IpmLocation::Bay)};
    const auto listed =
        std::find_if(places_.begin(), places_.end(), [&place](const RecordSave::Place& p) { return p.sameAs(place); });
    if (listed != places_.end()) {
        // places_ and the list share their order, so the position found is also the row. Making it
        // current points the user to the entry already there.
        listT6Places->setCurrentRow(int(listed - places_.begin()));
        return;
    }
    // Builds a text such as "greenhouse / path / bay", with the last part left off when no bay is
    // chosen.
    QString name = location_.name(IpmLocation::Greenhouse) + QStringLiteral(" / ") + location_.name(IpmLocation::Path);
    if (place.bay) name += QStringLiteral(" / ") + location_.name(IpmLocation::Bay);
    // The place goes in before its row, so that a selection signal from the list finds places_
    // already up to date.
    places_.push_back(place);
    listT6Places->addItem(name);
    // Nothing stays selected after an add, so Remove Place needs a deliberate tap on a row first.
    listT6Places->clearSelection();
    showPlaceButtons();
}

// The selection goes with the place: a second tap of the same finger finds
// nothing selected and removes nothing more.
void ApplicationTab::removePlace() {
    // The current row outlives clearSelection(), so the row number alone does not show that the
    // user picked it; isSelected() does.
    const int row = listT6Places->currentRow();
    if (row < 0 || !listT6Places->currentItem()->isSelected()) return;
    // Erased before the row is taken out: a selection change during takeItem() runs
    // showPlaceButtons(), which counts places_.
    places_.erase(places_.begin() + row);
    // takeItem() passes ownership to the caller, so the item must be deleted here.
    delete listT6Places->takeItem(row);
    // The list may move its selection to a neighbouring row when one is taken out; this drops it
    // again.
    listT6Places->clearSelection();
    showPlaceButtons();
}

void ApplicationTab::showPlaceButtons() {
    // Tests whether a value is present, not what it is, so an id of 0 would count as chosen.
    btnT6AddPlace->setEnabled(location_.value(IpmLocation::Greenhouse) && location_.value(IpmLocation::Path));
    btnT6RemovePlace->setEnabled(!listT6Places->selectedItems().isEmpty());
    const int count = int(places_.size());
    lblT6Places->setText(count == 0   ? QStringLiteral("None added: the application covers the record's own place.")
                         : count == 1 ? QStringLiteral("1 place")
                                      : QStringLiteral("%1 places").arg(count));
}

// Pest and product go through required(). The unit and the day are optional values and may be
// passed on without one; the rate is sent even when it is still 0.
void ApplicationTab::fillFields(ipm_providers::RecordParams& params) const {
    params.setInteger(QStringLiteral("IPMTYPE"), template_lists::required(comboT6Pest));
    params.setString(QStringLiteral("DATA15"), template_lists::required(editT6Product));
    params.setFloat(QStringLiteral("DATA5"), spinT6Rate->value());
    params.setInteger(QStringLiteral("DATAUNITS5"), pick_list::value(comboT6RateUnit));
    params.setString(QStringLiteral("DATA16"), editT6Method->text().trimmed());
    params.setDate(QStringLiteral("DATA13"), dateT6Applied->value());  // none: the record's day
}

// Clears this template's own inputs and the places. The pest list is not touched here.
void ApplicationTab::emptyFields() {
    editT6Product->clear();
    spinT6Rate->setValue(0);
    // The first entry is the one for no unit, which reload() puts there.
    comboT6RateUnit->setCurrentIndex(0);
    editT6Method->clear();
    dateT6Applied->setEmpty();
    // Cleared ahead of the list for the same reason as in removePlace(): signals from the list
    // read the count from places_.
    places_.clear();
    listT6Places->clear();
    showPlaceButtons();
}
