/*
 * Keeps a row of combo boxes and one shared IpmLocation in step. A pick by hand reaches the
 * location through choose, while a value that merely came on show is reported through show, which
 * takeShown wraps. Changes made elsewhere come back through the changed signal to showLocation.
 * The boxes stay empty until reload fills them, and the methods that fill or move a box block its
 * signals and call takeShown themselves where the location has to hear of the result.
 */
#include "modules/ipm/location_bar.h"

#include "modules/ipm/elided_controls.h"
#include "modules/ipm/pick_list.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace {

using Part = IpmLocation::Part;

struct PartShape {
    const char* name;
    const char* caption;
    int share;      // of the bar's width
    bool required;  // every record stores one; the others may stay empty
    int group;      // pick-list group of its items
};

// The row order has to match the Part values, because a row's index is cast to Part and also picks
// the grid column and the entry in boxes_.
const PartShape kParts[IpmLocation::kParts] = {
    {"IPMGreenhouse", "Greenhouse", 18, true, 1001},
    {"IPMPhase", "Phase", 10, true, 1002},
    {"IPMPMU", "Zone", 9, true, 194},
    {"IPMPath", "Path", 11, true, 1007},
    {"IPMSector", "Post", 8, true, 198},
    {"IPMBay", "Bay", 9, false, 1004},
    {"IPMSection", "Section", 12, false, 1006},
    {"IPMVariety", "Variety", 12, false, 1003},
    {"IPMSupervisor", "Supervisor", 11, false, 1005},
};

// Groups whose -1 row is a heading, not an item.
bool skipped(const LookupRow& row) { return (row.group == 194 || row.group == 198) && row.lookup == -1; }

}  // namespace

LocationBar::LocationBar(IpmLocation& location, QWidget* parent) : QFrame(parent), location_(location) {
    setObjectName(QStringLiteral("PanelLocation"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    for (int part = 0; part < IpmLocation::kParts; ++part) {
        const PartShape& shape = kParts[part];
        auto* caption = new QLabel(QString::fromLatin1(shape.caption), this);
        caption->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(shape.name));
        caption->setStyleSheet(QStringLiteral("font-size: 12px; color: #cfe6cf;"));
        auto* box = new ElidedComboBox(this);
        box->setObjectName(QString::fromLatin1(shape.name));
        box->setAccessibleName(QString::fromLatin1(shape.caption));
        box->setMinimumContentsLength(1);
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        box->setFixedHeight(44);
        box->setStyleSheet(QStringLiteral("QComboBox { font-size: 14px; padding-left: 4px; }"));
        caption->setBuddy(box);
        grid->addWidget(caption, 0, part);
        grid->addWidget(box, 1, part);
        grid->setColumnStretch(part, shape.share);
        boxes_[part] = box;
        connect(box, &QComboBox::currentIndexChanged, this, [this, part] { takeShown(Part(part)); });
        // Unlike currentIndexChanged, activated fires for the user's own picks and also when the
        // same item is picked again, so confirming the item on show still counts as a choice.
        connect(box, &QComboBox::activated, this, [this, part] {
            location_.choose(Part(part), pick_list::value(boxes_[part]), boxes_[part]->currentText());
        });
    }
    connect(&location_, &IpmLocation::changed, this, &LocationBar::showLocation);
}

void LocationBar::reload(const std::vector<LookupRow>& rows) {
    for (int part = 0; part < IpmLocation::kParts; ++part) {
        QComboBox* box = boxes_[part];
        // Clearing the box and adding its first item both move the current index; unblocked, those
        // in-between values would be reported before the location's own value is looked up below.
        const QSignalBlocker quiet(box);
        box->clear();
        if (!kParts[part].required) pick_list::addNone(box);
        for (const LookupRow& row : rows) {
            if (row.group == kParts[part].group && !skipped(row)) pick_list::add(box, row.response, row.lookup);
        }
        // An unlisted value falls back to row 0, which is the blank item in an optional list and
        // the first real item in a required one. An empty list gets -1, which reads as no value.
        if (!pick_list::select(box, location_.value(Part(part)))) box->setCurrentIndex(box->count() > 0 ? 0 : -1);
        takeShown(Part(part));
    }
}

void LocationBar::prefill(int greenhouse, int phase, int path) {
    if (location_.chosenByScout()) return;
    for (const auto& [part, value] :
         {std::pair{Part::Greenhouse, greenhouse}, std::pair{Part::Phase, phase}, std::pair{Part::Path, path}}) {
        const QSignalBlocker quiet(boxes_[part]);
        pick_list::selectValue(boxes_[part], value);
        takeShown(part);
    }
}

// Another part of the screen moved the location: the box follows where it can.
void LocationBar::showLocation(IpmLocation::Part part) {
    QComboBox* box = boxes_[part];
    // A change that started in this box already matches, so it ends here instead of going round
    // again.
    if (pick_list::value(box) == location_.value(part)) return;
    const QSignalBlocker quiet(box);
    // With no matching item the box keeps what it shows, and that is reported back to the
    // location.
    if (!pick_list::select(box, location_.value(part))) takeShown(part);
}

void LocationBar::takeShown(IpmLocation::Part part) {
    location_.show(part, pick_list::value(boxes_[part]), boxes_[part]->currentText());
}
