// Saving the IPM Issue and Sticky Cards templates: number allocation, access
// log, photo, record insert, reset.
#include "modules/ipm/empty_date_edit.h"
#include "modules/ipm/ipm_providers.h"
#include "modules/ipm/ipm_screen.h"
#include "modules/ipm/pick_list.h"
#include "modules/ipm/picture_box.h"
#include "modules/ipm/record_save.h"

#include "app/message_dialog.h"
#include "app/session.h"
#include "modules/module_services.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <stdexcept>

using ipm_providers::RecordParams;

namespace {

// Qt reports -1 for a combo box that is empty or has nothing chosen, so index 0, the first row,
// passes. The refusal names the box by its accessible name, so a box passed here needs one for the
// message to make sense.
void requireSelection(const QComboBox* box) {
    if (box->currentIndex() >= 0) return;
    throw SaveRefused{
        QStringLiteral("The %1 list has nothing selected (its list came back empty), so the record cannot be "
                       "saved. Nothing was stored; press Reset to load the lists again.")
            .arg(box->accessibleName())};
}

// The count comes from the save itself: with one record left the singular text is used, with two
// it reads "the 2 records left".
QString recordsLeftCaption(const RecordSave& save) {
    const int left = save.recordsLeft();
    return left == 1 ? QStringLiteral("Save stopped: press again to store the record left")
                     : QStringLiteral("Save stopped: press again to store the %1 records left").arg(left);
}

}  // namespace

void Tfrm217::btnAddIPMRecordClick() {
    services_.restartInactivityCount();
    QWidget* active = TabControlTemplates->currentWidget();
    // A press is dropped while a save runs, while the sameTap_ timer still counts, and on tabs
    // other than Template01 and Template02. The checks come before saving_ is set, so a dropped
    // press changes no state.
    if (saving_ || sameTap_->isActive() || (active != Template01 && active != Template02)) return;
    // Kept before the writer can paint its progress on the button, so that a refused save can put
    // this caption back.
    const QString captionBefore = btnAddIPMRecord->text();
    saving_ = true;
    updateAddButton();
    // The destructor runs on success, on refusal and when an exception passes through, so saving_
    // cannot stay set and lock the button. Because done is declared outside the try block, it is
    // destroyed after the catch handlers have finished.
    struct Done {
        Tfrm217* screen;
        ~Done() {
            screen->saving_ = false;
            // The second tap of a finger's double tap comes after the first
            // one's save: the button stays disabled a moment longer.
            screen->sameTap_->start();
            screen->updateAddButton();
        }
    } done{this};

    try {
        // A save whose writing had begun is resumed with the records built on its first press, not
        // rebuilt from the boxes. Rebuilding would lose track of what is already stored. An entry
        // with writeSent still false is replaced by a new one, so corrections made after a refusal
        // are picked up.
        auto pending = pending_.find(active);
        if (pending == pending_.end() || !pending->second.writeSent) {
            RecordSave save = active == Template01 ? issueSave() : stickyCardsSave();
            pending = pending_.insert_or_assign(active, std::move(save)).first;
        }
        writer_.run(pending->second);
        // Erased before the reset: if the reset throws, the finished records are already out of
        // pending_ and the next press cannot send them again.
        pending_.erase(active);
        btnResetIPMRecordClick();
    } catch (const SaveRefused& refused) {
        showPendingCaption(active, captionBefore);
        ShowMessageDialog(QStringLiteral("Cannot Save"), refused.message, false);
    } catch (...) {
        // Passing the button's present text means the caption changes just when part of the save
        // was sent. The exception then goes on to the caller.
        showPendingCaption(active, btnAddIPMRecord->text());
        throw;
    }
}

// A save that may have stored part of its records says so on its button.
void Tfrm217::showPendingCaption(QWidget* tab, const QString& otherwise) {
    const auto pending = pending_.find(tab);
    const bool stopped = pending != pending_.end() && pending->second.writeSent;
    btnAddIPMRecord->setText(stopped ? recordsLeftCaption(pending->second) : otherwise);
}

// Builds the single record of an IPM issue without writing it. The checks come first and throw, so
// a missing selection stops the save before anything is gathered. The location check leaves out
// IPMPMU, because an issue takes its zone from a box of its own.
RecordSave Tfrm217::issueSave() const {
    checkIssueBoxes();
    checkLocationBoxes(false);
    numberRangeFor(session_.UserID);
    RecordSave save{.user = session_.UserID, .username = session_.Username};
    save.records.push_back({.description = QStringLiteral("IPM General Issue Record")});
    fillIssueParams(save.records.back().params);
    if (T1Image->photoFlag() > 0) save.photo = photoOf(T1Image);
    return save;
}

// Builds one record for each card that has a selection, up to three. With cards 1 and 3 chosen,
// the result holds "IPM Sticky Card 1 Record" and "IPM Sticky Card 3 Record", in that order. With
// none chosen it returns a save without records, and no check has run.
RecordSave Tfrm217::stickyCardsSave() const {
    RecordSave save{.user = session_.UserID, .username = session_.Username};
    for (int card = 0; card < 3; ++card) {
        if (comboT2Sticky[card]->currentIndex() < 0) continue;
        // An empty list here means this is the first chosen card, so the checks run once, before a
        // record is added.
        if (save.records.empty()) {
            checkLocationBoxes(true);
            checkStickySettings();
            numberRangeFor(session_.UserID);
        }
        save.records.push_back({.description = QStringLiteral("IPM Sticky Card %1 Record").arg(card + 1)});
        fillStickyParams(save.records.back().params, card);
    }
    // The photo belongs to the save as a whole, not to a card, and is left out when no card was
    // chosen.
    if (!save.records.empty() && T2Image->photoFlag() > 0) save.photo = photoOf(T2Image);
    return save;
}

// Shown at once: the save runs no events, so the button is painted here.
void Tfrm217::setAddCaption(const QString& caption) {
    btnAddIPMRecord->setText(caption);
    btnAddIPMRecord->repaint();
}

// These are the seven boxes fillIssueParams reads as classification; a box added there needs a
// place here too. The first one without a selection ends the check, so the user is told of one
// list at a time.
void Tfrm217::checkIssueBoxes() const {
    for (const QComboBox* box : {ComboBoxTemplate01IPMCLASS, ComboBoxTemplate01IPMTYPE, ComboBoxTemplate01IPMSEVERITY,
                                 ComboBoxTemplate01IPMSCOPE, ComboBoxTemplate01IPMSCALE, ComboBoxTemplate01IPMZONE,
                                 ComboBoxTemplate01IPMSTATUS})
        requireSelection(box);
}

// Sticky cards store IPMPMU as their IPMZONE, hence withPmu. Bay, section, supervisor and variety
// are written by fillCommonParams without being required here.
void Tfrm217::checkLocationBoxes(bool withPmu) const {
    for (const QComboBox* box : {IPMGreenhouse, IPMPhase, IPMPath, IPMSector}) requireSelection(box);
    if (withPmu) requireSelection(IPMPMU);
}

// All settings a sticky-card record reads, before the first number is drawn,
// so a bad setting cannot leave card 1 stored and card 2 lost.
void Tfrm217::checkStickySettings() const {
    for (const QLabel* holder :
         {T2DEFIPMCLASS, T2DEFIPMSEVERITY, T2DEFIPMSCOPE, T2DEFIPMSCALE, T2DEFIPMSTATUS, T2DEFIPMUNITS}) {
        // An empty text fails as well, while " 12 " passes because it is trimmed first. The holder
        // lambda in fillStickyParams ignores conversion errors and would write 0, so a label read
        // there must be listed in this loop.
        bool ok = false;
        holder->text().trimmed().toInt(&ok);
        if (ok) continue;
        throw SaveRefused{
            QStringLiteral("The sticky-card setting %1 holds \"%2\", which is not a whole number, so no sticky "
                           "card was saved. Please ask your administrator to set the sticky-card defaults.")
                .arg(holder->objectName(), holder->text())};
    }
}

// Sets the parameters both templates share. The two texts are passed in because each template has
// its own memos. The reporting employee, activity and start time come from the session, not from
// boxes on the screen.
void Tfrm217::fillCommonParams(RecordParams& params, const QString& comments, const QString& resolution) const {
    params.setInteger(QStringLiteral("GREENHOUSE"), pick_list::value(IPMGreenhouse));
    params.setInteger(QStringLiteral("PHASE"), pick_list::value(IPMPhase));
    params.setInteger(QStringLiteral("PATH"), pick_list::value(IPMPath));
    // The sector box is stored under the name POST.
    params.setInteger(QStringLiteral("POST"), pick_list::value(IPMSector));
    params.setWideString(QStringLiteral("COMMENTS"), comments);
    params.setWideString(QStringLiteral("RESOLUTION"), resolution);
    params.setInteger(QStringLiteral("REPORTEDEMPLOYEE"), session_.UserID);
    params.setInteger(QStringLiteral("REPORTEDACTIVITY"), session_.UserActivity);
    params.setDateTime(QStringLiteral("REPORTEDSTARTING"), session_.UserStarting);
    params.setInteger(QStringLiteral("BAY"), pick_list::value(IPMBay));
    params.setInteger(QStringLiteral("SECTION"), pick_list::value(IPMSection));
    params.setInteger(QStringLiteral("SUPERVISOR"), pick_list::value(IPMSupervisor));
    params.setInteger(QStringLiteral("VARIETY"), pick_list::value(IPMVariety));
    params.setString(QStringLiteral("USERNAME6"), session_.Username);
}

void Tfrm217::fillIssueParams(RecordParams& params) const {
    fillCommonParams(params, MemoTemplate01Comments->toPlainText(), MemoTemplate01Resolution->toPlainText());
    const std::pair<const char*, const QComboBox*> classification[] = {
        {"IPMCLASS", ComboBoxTemplate01IPMCLASS},       {"IPMTYPE", ComboBoxTemplate01IPMTYPE},
        {"IPMSEVERITY", ComboBoxTemplate01IPMSEVERITY}, {"IPMSCOPE", ComboBoxTemplate01IPMSCOPE},
        {"IPMSCALE", ComboBoxTemplate01IPMSCALE},       {"IPMZONE", ComboBoxTemplate01IPMZONE},
        {"IPMSTATUS", ComboBoxTemplate01IPMSTATUS},
    };
    for (const auto& [name, box] : classification) params.setInteger(QString::fromLatin1(name), pick_list::value(box));
    // Each pass fills one place in three runs of four: DATA1 to DATA4 whole, DATA5 to DATA8
    // decimal, DATA9 to DATA12 whole again. For i = 2 these are DATA3 from spinT1Whole[2], DATA7
    // from spinT1Decimal[2] and DATA11 from spinT1Whole[6].
    for (int i = 0; i < 4; ++i) {
        params.setInteger(QStringLiteral("DATA%1").arg(i + 1), spinT1Whole[i]->value());
        params.setFloat(QStringLiteral("DATA%1").arg(i + 5), spinT1Decimal[i]->value());
        params.setInteger(QStringLiteral("DATA%1").arg(i + 9), spinT1Whole[i + 4]->value());
    }
    params.setDate(QStringLiteral("DATA13"), dateT1D13->value());
    params.setDate(QStringLiteral("DATA14"), dateT1D14->value());
    params.setString(QStringLiteral("DATA15"), editT1D15->text());
    params.setString(QStringLiteral("DATA16"), editT1D16->text());
    // One unit for each of DATA1 to DATA16, so combounitsT1D[12] belongs to the date in DATA13.
    for (int i = 0; i < 16; ++i)
        params.setInteger(QStringLiteral("DATAUNITS%1").arg(i + 1), pick_list::value(combounitsT1D[i]));
}

// The card index counts from 0. The comments, resolution and location are the same for the cards
// of one save; the type and the DATA1 count differ by card.
void Tfrm217::fillStickyParams(RecordParams& params, int card) const {
    fillCommonParams(params, T2MemoComments->toPlainText(), T2MemoResolution->toPlainText());
    // toInt gives 0 for text that is not a number, so checkStickySettings must have passed before
    // this runs.
    const auto holder = [](const QLabel* label) { return label->text().trimmed().toInt(); };
    params.setInteger(QStringLiteral("IPMCLASS"), holder(T2DEFIPMCLASS));
    params.setInteger(QStringLiteral("IPMTYPE"), pick_list::value(comboT2Sticky[card]));
    params.setInteger(QStringLiteral("IPMSEVERITY"), holder(T2DEFIPMSEVERITY));
    params.setInteger(QStringLiteral("IPMSCOPE"), holder(T2DEFIPMSCOPE));
    params.setInteger(QStringLiteral("IPMSCALE"), holder(T2DEFIPMSCALE));
    params.setInteger(QStringLiteral("IPMSTATUS"), holder(T2DEFIPMSTATUS));
    params.setInteger(QStringLiteral("IPMZONE"), pick_list::value(IPMPMU));
    params.setInteger(QStringLiteral("DATA1"), spinT2Sticky[card]->value());
    params.setInteger(QStringLiteral("DATAUNITS1"), holder(T2DEFIPMUNITS));
}
