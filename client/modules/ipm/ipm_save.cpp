// Saving the IPM Issue and Sticky Cards templates: number allocation, access
// log, photo, record insert, reset.
#include "modules/ipm/empty_date_edit.h"
#include "modules/ipm/ipm_providers.h"
#include "modules/ipm/ipm_screen.h"
#include "modules/ipm/pick_list.h"
#include "modules/ipm/picture_box.h"

#include "app/message_dialog.h"
#include "app/session.h"
#include "modules/module_services.h"
#include "remote/providers.h"
#include "wire/reference_code.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <stdexcept>

using ipm_providers::RecordParams;

namespace {

// A save refused before it could store something wrong; the message says why.
struct SaveRefused {
    QString message;
};

ipm_providers::NumberRange userRange(qint32 user) {
    const auto range = ipm_providers::numberRangeOf(user);
    if (!range) {
        throw SaveRefused{
            QStringLiteral("Your user number %1 has no range of record numbers (user numbers go up to 21473), "
                           "so nothing can be saved. Please ask your administrator to check your user number.")
                .arg(user)};
    }
    return *range;
}

// The next number after `last`, refused when the user's range is used up.
qint32 nextInRange(qint32 last, const ipm_providers::NumberRange& range, const QString& what) {
    if (last < range.first || last >= range.last) {
        throw SaveRefused{
            QStringLiteral("The %1 numbers of your range (%2 to %3) are used up, so nothing more can be saved. "
                           "Please ask your administrator for a new user number.")
                .arg(what)
                .arg(range.first)
                .arg(range.last)};
    }
    return last + 1;
}

void requireSelection(const QComboBox* box) {
    if (box->currentIndex() >= 0) return;
    throw SaveRefused{
        QStringLiteral("The %1 list has nothing selected (its list came back empty), so the record cannot be "
                       "saved. Nothing was stored; press Reset to load the lists again.")
            .arg(box->accessibleName())};
}

}  // namespace

void Tfrm217::btnAddIPMRecordClick() {
    services_.restartInactivityCount();
    QWidget* active = TabControlTemplates->currentWidget();
    if (saving_ || (active != Template01 && active != Template02)) return;
    const QString captionBefore = btnAddIPMRecord->text();
    saving_ = true;
    updateAddButton();
    struct Done {
        Tfrm217* screen;
        ~Done() {
            screen->saving_ = false;
            screen->updateAddButton();
        }
    } done{this};

    Save save;
    try {
        if (active == Template01)
            saveIssue(save);
        else
            saveStickyCards(save);
    } catch (const SaveRefused& refused) {
        btnAddIPMRecord->setText(captionBefore);
        ShowMessageDialog(QStringLiteral("Cannot Save"), refused.message, false);
    }
}

void Tfrm217::saveIssue(Save& save) {
    checkIssueBoxes();
    checkLocationBoxes(false);
    userRange(session_.UserID);
    save.description = QStringLiteral("IPM General Issue Record");
    RecordParams params;
    AddIPMRecordInit(save, params);
    if (T1Image->photoFlag() > 0) {
        AddIPMPhoto(T1Image, save);
        AddIPMPhotoLink(save);
    }
    fillIssueParams(params);
    ExecuteProvider(CDS_IPM_ADD, ipm_providers::kAddRecord, params.list());
    btnResetIPMRecordClick();
}

void Tfrm217::saveStickyCards(Save& save) {
    bool anyCard = false;
    for (QComboBox* box : comboT2Sticky) anyCard = anyCard || box->currentIndex() >= 0;
    if (anyCard) {
        checkLocationBoxes(true);
        checkStickySettings();
        userRange(session_.UserID);
    }
    for (int card = 0; card < 3; ++card) {
        if (comboT2Sticky[card]->currentIndex() < 0) continue;
        save.description = QStringLiteral("IPM Sticky Card %1 Record").arg(card + 1);
        RecordParams params;
        AddIPMRecordInit(save, params);
        if (T2Image->photoFlag() > 0) {
            if (save.photoNumber == 0) AddIPMPhoto(T2Image, save);
            AddIPMPhotoLink(save);
        }
        fillStickyParams(params, card);
        ExecuteProvider(CDS_IPM_ADD, ipm_providers::kAddRecord, params.list());
    }
    btnResetIPMRecordClick();
}

void Tfrm217::setAddCaption(const QString& caption) {
    btnAddIPMRecord->setText(caption);
    QCoreApplication::processEvents();
}

void Tfrm217::AddIPMRecordInit(Save& save, RecordParams& params) {
    setAddCaption(QStringLiteral("Adding ") + save.description + QStringLiteral(" from ") + session_.Username +
                  QLatin1Char('/') + QString::number(session_.UserID) + QStringLiteral("..."));
    save.recordNumber = nextNumber(CDS_NewIPMID, ipm_providers::kNewRecordId, QStringLiteral("record"));
    save.referenceCode = QString::fromStdString(MakeReferenceCode(save.recordNumber));
    const QString record = QString::number(save.recordNumber) + QLatin1Char('/') + save.referenceCode;
    setAddCaption(QStringLiteral("Adding Record ") + record + QStringLiteral("..."));
    logSaveAccess(QStringLiteral("Add ") + save.description + QStringLiteral(": ") + record);
    params = RecordParams();
    params.setInteger(QStringLiteral("IPMID"), save.recordNumber);
    params.setString(QStringLiteral("IPMREF"), save.referenceCode);
}

qint32 Tfrm217::nextNumber(RowSet& rowSet, const QString& provider, const QString& what) {
    const ipm_providers::NumberRange range = userRange(session_.UserID);
    return nextInRange(ipm_providers::lastNumber(rowSet, provider, range), range, what);
}

void Tfrm217::logSaveAccess(const QString& action) { services_.logAccess(2217, action, 0); }

void Tfrm217::checkIssueBoxes() const {
    for (const QComboBox* box : {ComboBoxTemplate01IPMCLASS, ComboBoxTemplate01IPMTYPE, ComboBoxTemplate01IPMSEVERITY,
                                 ComboBoxTemplate01IPMSCOPE, ComboBoxTemplate01IPMSCALE, ComboBoxTemplate01IPMZONE,
                                 ComboBoxTemplate01IPMSTATUS})
        requireSelection(box);
}

void Tfrm217::checkLocationBoxes(bool withPmu) const {
    for (const QComboBox* box : {IPMGreenhouse, IPMPhase, IPMPath, IPMSector}) requireSelection(box);
    if (withPmu) requireSelection(IPMPMU);
}

// All settings a sticky-card record reads, before the first number is drawn,
// so a bad setting cannot leave card 1 stored and card 2 lost.
void Tfrm217::checkStickySettings() const {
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

void Tfrm217::fillCommonParams(RecordParams& params, const QString& comments, const QString& resolution) const {
    params.setInteger(QStringLiteral("GREENHOUSE"), pick_list::value(IPMGreenhouse));
    params.setInteger(QStringLiteral("PHASE"), pick_list::value(IPMPhase));
    params.setInteger(QStringLiteral("PATH"), pick_list::value(IPMPath));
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
    for (int i = 0; i < 4; ++i) {
        params.setInteger(QStringLiteral("DATA%1").arg(i + 1), spinT1Whole[i]->value());
        params.setFloat(QStringLiteral("DATA%1").arg(i + 5), spinT1Decimal[i]->value());
        params.setInteger(QStringLiteral("DATA%1").arg(i + 9), spinT1Whole[i + 4]->value());
    }
    params.setDate(QStringLiteral("DATA13"), dateT1D13->value());
    params.setDate(QStringLiteral("DATA14"), dateT1D14->value());
    params.setString(QStringLiteral("DATA15"), editT1D15->text());
    params.setString(QStringLiteral("DATA16"), editT1D16->text());
    for (int i = 0; i < 16; ++i)
        params.setInteger(QStringLiteral("DATAUNITS%1").arg(i + 1), pick_list::value(combounitsT1D[i]));
}

void Tfrm217::fillStickyParams(RecordParams& params, int card) const {
    fillCommonParams(params, T2MemoComments->toPlainText(), T2MemoResolution->toPlainText());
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
