/*
 * Runs three sticky-card inputs, each a type box, a count box and a slider, and turns the cards
 * that have both a type and a count into records. reload() must run first: it loads settings from
 * lookup rows into hidden labels, fills the type boxes and picks the default types. Changes of a
 * type or count then go through comboT2Sticky1Change(), which keeps the types of the cards
 * different and announces a new button caption. takeSave() checks counts, place and settings
 * before it builds the records, and read() is the test that the caption and the save share.
 */
#include "modules/ipm/sticky_cards_tab.h"

#include "modules/ipm/ipm_controls.h"
#include "modules/ipm/pick_list.h"
#include "modules/ipm/picture_box.h"
#include "modules/ipm/record_context.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

using namespace ipm_controls;

// Holds the popup back for one double-tap interval. Opened at the first press, the list would take
// the second tap and the box would not see it.
StickyTypeBox::StickyTypeBox(QWidget* parent) : QComboBox(parent), secondTap_(new QTimer(this)) {
    secondTap_->setSingleShot(true);
    secondTap_->setInterval(kDoubleTapMs);
    connect(secondTap_, &QTimer::timeout, this, &QComboBox::showPopup);
}

void StickyTypeBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QComboBox::mousePressEvent(event);
    event->accept();
    // Two presses that Qt does not join into a double click, but that fall within kDoubleTapMs,
    // count as one here.
    if (secondTap_->isActive()) return mouseDoubleClickEvent(event);
    secondTap_->start();
}

void StickyTypeBox::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    // Stops the popup that the first press has scheduled, so the list does not open after the
    // double tap.
    secondTap_->stop();
    emit doubleTapped();
}

StickyCardsTab::StickyCardsTab(QWidget* parent) : TemplateTab(parent) {
    setObjectName(QStringLiteral("Template02"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* left = new QVBoxLayout;
    layout->addLayout(left, 3);
    buildCards(left);
    buildNotes(left);
    T2Image = new PictureBox(this, QStringLiteral("T2Image"));
    layout->addWidget(captioned(QStringLiteral("Photo"), T2Image), 2);
    buildHolders();
}

void StickyCardsTab::buildCards(QVBoxLayout* left) {
    auto* cards = new QHBoxLayout;
    const char* const boxNames[] = {"comboT2Sticky1", "ComboT2Sticky2", "ComboT2Sticky3"};
    for (int card = 0; card < 3; ++card) {
        auto* cell = new QFrame(this);
        cell->setObjectName(QStringLiteral("PanelT2Sticky%1").arg(card + 1));
        cell->setFixedWidth(200);
        cell->setMinimumHeight(150);
        auto* cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        const QString which = QStringLiteral("Sticky card %1").arg(card + 1);
        auto* type = new StickyTypeBox(cell);
        type->setObjectName(QString::fromLatin1(boxNames[card]));
        type->setAccessibleName(which + QStringLiteral(" type"));
        type->setMaxVisibleItems(50);
        comboT2Sticky[card] = type;
        spinT2Sticky[card] =
            countBox(cell, QStringLiteral("spinT2Sticky%1").arg(card + 1), which + QStringLiteral(" count"), 500);
        spinT2Sticky[card]->setMinimum(kNotRead);
        // QSpinBox shows the special text at its minimum, so kNotRead has to be the minimum; a
        // count of 0 stays a real reading.
        spinT2Sticky[card]->setSpecialValueText(QStringLiteral("not read"));
        spinT2Sticky[card]->setValue(kNotRead);
        trackT2Sticky[card] =
            slider(cell, QStringLiteral("trackT2Sticky%1").arg(card + 1), which + QStringLiteral(" slider"));
        cellLayout->addWidget(smallCaption(cell, which, type));
        for (QWidget* control : std::initializer_list<QWidget*>{
                 comboT2Sticky[card], withSteps(spinT2Sticky[card], which + QStringLiteral(" count")),
                 trackT2Sticky[card]}) {
            control->setMinimumHeight(44);
            cellLayout->addWidget(control);
        }
        cards->addWidget(cell);
        // Type and count share one slot, since either can change how many cards would be stored.
        connect(type, &QComboBox::currentIndexChanged, this, &StickyCardsTab::comboT2Sticky1Change);
        connect(type, &StickyTypeBox::doubleTapped, this, [this, card] { clearCard(card); });
        connect(spinT2Sticky[card], &QSpinBox::valueChanged, this, &StickyCardsTab::comboT2Sticky1Change);
        connect(trackT2Sticky[card], &QSlider::valueChanged, this, [this, card] { copyTrack(card); });
    }
    cards->addStretch(1);
    left->addLayout(cards);
}

void StickyCardsTab::buildNotes(QVBoxLayout* left) {
    auto* notes = new QHBoxLayout;
    ComboBox2 = comboBox(this, QStringLiteral("ComboBox2"), QStringLiteral("Comments"));
    ComboBox2->addItem(QStringLiteral("Comments"));
    ComboBox3 = comboBox(this, QStringLiteral("ComboBox3"), QStringLiteral("Resolution"));
    ComboBox3->addItem(QStringLiteral("Resolution"));
    T2MemoComments = memo(this, QStringLiteral("T2MemoComments"), QStringLiteral("Comments"));
    T2MemoResolution = memo(this, QStringLiteral("T2MemoResolution"), QStringLiteral("Resolution"));
    for (auto [header, content] : {std::pair{ComboBox2, T2MemoComments}, std::pair{ComboBox3, T2MemoResolution}}) {
        auto* area = new QVBoxLayout;
        area->addWidget(header);
        area->addWidget(content, 1);
        notes->addLayout(area, 1);
    }
    left->addLayout(notes, 1);
}

void StickyCardsTab::buildHolders() {
    // The reference member lets the loop assign the tab's own label pointers through this table.
    // The labels start with text that is no number, so checkSettings() refuses a number setting
    // that reload() has not delivered.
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
        entry.holder = new QLabel(QString::fromLatin1(entry.initial), this);
        entry.holder->setObjectName(QString::fromLatin1(entry.name));
        entry.holder->hide();
    }
}

void StickyCardsTab::reload(const std::vector<LookupRow>& rows) {
    for (int card = 0; card < 3; ++card) {
        // Blocked so that emptying the boxes does not run the duplicate check on half-cleared
        // cards.
        const QSignalBlocker quiet(comboT2Sticky[card]);
        comboT2Sticky[card]->clear();
        stickyDefaultType[card] = 0;
        spinT2Sticky[card]->setValue(kNotRead);
        // Unblocked, the reset to 0 would run copyTrack() and turn "not read" into a count of 0.
        const QSignalBlocker still(trackT2Sticky[card]);
        trackT2Sticky[card]->setValue(0);
    }
    T2MemoComments->clear();
    T2MemoResolution->clear();
    {
        const QSignalBlocker quiet1(comboT2Sticky[0]), quiet2(comboT2Sticky[1]), quiet3(comboT2Sticky[2]);
        // One pass for settings and types: a type row is tested against the list text as it stands
        // at that moment, so setting 210 has to come before the rows of group 182.
        for (const LookupRow& row : rows) {
            if (row.group == 207) applySetting(row);
            // A plain substring test, as the setting has always been read.
            if (row.group == 182 && T2IPMTYPELIST->text().contains(QString::number(row.lookup))) {
                for (QComboBox* box : comboT2Sticky) pick_list::add(box, row.response, row.lookup);
            }
        }
        // A QComboBox selects the first item added to an empty box, so without this the cards
        // would all start with the same type.
        for (QComboBox* box : comboT2Sticky) box->setCurrentIndex(-1);
    }
    for (int card = 0; card < 3; ++card) {
        // Signals are live again here: when two cards have the same default type,
        // comboT2Sticky1Change() clears the later card.
        if (stickyDefaultType[card] > 0) pick_list::selectValue(comboT2Sticky[card], stickyDefaultType[card]);
    }
    // The blocked changes above sent no signal, so the caption is refreshed by hand.
    comboT2Sticky1Change();
}

// Texts are kept as they arrive and read as numbers at the press; the maxima and default types are
// converted here. A lookup without a case is ignored.
void StickyCardsTab::applySetting(const LookupRow& row) {
    switch (row.lookup) {
    case 201: T2DEFIPMCLASS->setText(row.response); break;
    case 202: T2DEFIPMTYPE->setText(row.response); break;
    case 203: T2DEFIPMSEVERITY->setText(row.response); break;
    case 204: T2DEFIPMSCALE->setText(row.response); break;
    case 205: T2DEFIPMSTATUS->setText(row.response); break;
    case 206: T2DEFIPMSCOPE->setText(row.response); break;
    case 207: T2DEFIPMZONE->setText(row.response); break;
    case 210: T2IPMTYPELIST->setText(row.response); break;
    case 211: {
        const int maximum = settingDecimal(row);
        for (QSlider* track : trackT2Sticky) track->setMaximum(maximum);
        break;
    }
    case 212: T2DEFIPMUNITS->setText(row.response); break;
    case 213: {
        const int maximum = settingDecimal(row);
        for (QSpinBox* box : spinT2Sticky) box->setMaximum(maximum);
        break;
    }
    case 221:
    case 222:
    // Lookups 221 to 223 map to cards 0 to 2, so 222 sets stickyDefaultType[1].
    case 223: stickyDefaultType[row.lookup - 221] = settingInteger(row); break;
    default: break;
    }
}

bool StickyCardsTab::read(int card) const {
    return comboT2Sticky[card]->currentIndex() >= 0 && spinT2Sticky[card]->value() != kNotRead;
}

int StickyCardsTab::storedCards() const {
    int cards = 0;
    for (int card = 0; card < 3; ++card) cards += read(card) ? 1 : 0;
    return cards;
}

QString StickyCardsTab::addCaption() const {
    const int cards = storedCards();
    const QString count = cards == 0   ? QStringLiteral("(none)")
                          : cards == 1 ? QStringLiteral("(1 record)")
                                       : QStringLiteral("(%1 records)").arg(cards);
    return QStringLiteral("Add IPM Sticky Card Record ") + count;
}

void StickyCardsTab::comboT2Sticky1Change() {
    // reload() fills the three boxes alike, so equal indexes mean equal types.
    const int first = comboT2Sticky[0]->currentIndex();
    const int second = comboT2Sticky[1]->currentIndex();
    const int third = comboT2Sticky[2]->currentIndex();
    // The earlier card wins: choosing card 2's type on card 1 clears card 2. Clearing a box calls
    // this slot again through its signal, and that ends because a cleared box no longer matches.
    // With all three alike, card 3 is cleared first, then card 2.
    if (third >= 0 && (third == first || third == second)) comboT2Sticky[2]->setCurrentIndex(-1);
    if (second >= 0 && second == first) comboT2Sticky[1]->setCurrentIndex(-1);
    emit addCaptionChanged();
}

// The count stays in its box; without a type read() is false and the card is not stored.
void StickyCardsTab::clearCard(int card) { comboT2Sticky[card]->setCurrentIndex(-1); }

void StickyCardsTab::copyTrack(int card) { spinT2Sticky[card]->setValue(trackT2Sticky[card]->value()); }

// Every setting a card's record reads, before the first number is drawn, so
// a bad setting cannot leave card 1 stored and card 2 lost.
void StickyCardsTab::checkSettings() const {
    // These are the labels fillParams() turns into numbers; T2DEFIPMTYPE and T2DEFIPMZONE are left
    // out because type and zone come from the card and the location. A label newly read there
    // belongs here too, as toInt() gives 0 for text that is no number.
    for (const QLabel* holder :
         {T2DEFIPMCLASS, T2DEFIPMSEVERITY, T2DEFIPMSCOPE, T2DEFIPMSCALE, T2DEFIPMSTATUS, T2DEFIPMUNITS}) {
        bool ok = false;
        holder->text().trimmed().toInt(&ok);
        if (ok) continue;
        throw SaveRefused{
            QStringLiteral("The sticky-card setting %1 holds \"%2\", which is not a whole number, so no sticky "
                           "card was saved. Please ask your administrator to set the sticky-card defaults.")
                .arg(holder->objectName(), holder->text())};
    }
}

RecordSave StickyCardsTab::takeSave(const RecordContext& context) {
    RecordSave save{.user = context.user, .username = context.username};
    bool typed = false;
    for (const QComboBox* box : comboT2Sticky) typed = typed || box->currentIndex() >= 0;
    // With no type chosen the press is not an error: the save comes back without records, and
    // finished() is true for it.
    if (!typed) return save;
    if (storedCards() == 0) {
        throw SaveRefused{
            QStringLiteral("No card has a count yet, so nothing was stored. Set the count of each "
                           "card you read (0 when it holds none), then press Add again.")};
    }
    context.requirePlace(true);
    checkSettings();
    save = context.newSave();
    for (int card = 0; card < 3; ++card) {
        if (!read(card)) continue;
        // templateKind stays 0, so RecordWriter stores these through kAddRecord.
        save.records.push_back({.description = QStringLiteral("IPM Sticky Card %1 Record").arg(card + 1)});
        fillParams(save.records.back().params, context, card);
    }
    if (T2Image->photoFlag() > 0) save.photo = RecordSave::Photo::of(T2Image->image());
    return save;
}

void StickyCardsTab::fillParams(ipm_providers::RecordParams& params, const RecordContext& context, int card) const {
    context.fillCommon(params, T2MemoComments->toPlainText(), T2MemoResolution->toPlainText());
    const auto holder = [](const QLabel* label) { return label->text().trimmed().toInt(); };
    params.setInteger(QStringLiteral("IPMCLASS"), holder(T2DEFIPMCLASS));
    params.setInteger(QStringLiteral("IPMTYPE"), pick_list::value(comboT2Sticky[card]));
    params.setInteger(QStringLiteral("IPMSEVERITY"), holder(T2DEFIPMSEVERITY));
    params.setInteger(QStringLiteral("IPMSCOPE"), holder(T2DEFIPMSCOPE));
    params.setInteger(QStringLiteral("IPMSCALE"), holder(T2DEFIPMSCALE));
    params.setInteger(QStringLiteral("IPMSTATUS"), holder(T2DEFIPMSTATUS));
    params.setInteger(QStringLiteral("IPMZONE"), context.location[IpmLocation::Zone]);
    // The card must have passed read(), or kNotRead would go out as its count.
    params.setInteger(QStringLiteral("DATA1"), spinT2Sticky[card]->value());
    params.setInteger(QStringLiteral("DATAUNITS1"), holder(T2DEFIPMUNITS));
}
