// Reset: reload the pick lists and template settings of the templates that
// need it, prefill the location from today's punch, clear the photo.
#include "modules/ipm/empty_date_edit.h"
#include "modules/ipm/history_tab.h"
#include "modules/ipm/ipm_providers.h"
#include "modules/ipm/ipm_screen.h"
#include "modules/ipm/pick_list.h"
#include "modules/ipm/todo_tab.h"

#include "app/session.h"
#include "app/tag.h"
#include "modules/module_services.h"
#include "remote/providers.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include <stdexcept>

namespace {

// Always throws, so the two readers below need no return value for the failing case.
[[noreturn]] void badSetting(int lookup, const QString& response, const char* kind) {
    throw std::runtime_error(QStringLiteral("Template setting %1 (\"%2\") is not %3.")
                                 .arg(lookup)
                                 .arg(response, QString::fromLatin1(kind))
                                 .toStdString());
}

// Blanks around the number are allowed, but the rest must be a whole number: " 12 " gives 12,
// while "12.5" or an empty text throws.
int settingInteger(int lookup, const QString& response) {
    bool ok = false;
    const int value = response.trimmed().toInt(&ok);
    if (!ok) badSetting(lookup, response, "a whole number");
    return value;
}

// Read by the default locale's rules, so the decimal sign depends on it. The fraction is cut off,
// not rounded: with a decimal point, "49.9" gives 49.
int settingDecimal(int lookup, const QString& response) {
    bool ok = false;
    const double value = QLocale().toDouble(response.trimmed(), &ok);
    if (!ok) badSetting(lookup, response, "a number");
    return static_cast<int>(value);
}

}  // namespace

// The first Reset loads both the IPM Issue and the Sticky Cards template, as their tags are still
// 0; later ones reload only the one in front. The issue block also fills the location lists, so it
// has to run before the punch is used to select in them.
void Tfrm217::btnResetIPMRecordClick() {
    btnResetIPMRecord->setText(QStringLiteral("Wait"));
    // Lets "Wait" be painted before the loading below keeps the thread busy. A waiting tab change
    // may be handled too, so the active tab is read after it.
    QCoreApplication::processEvents();
    QWidget* active = TabControlTemplates->currentWidget();
    if (active == Template01 || tagOf(Template01) == 0) {
        setTag(Template01, 1);
        resetIssueBlock();
    }
    if (active == Template02 || tagOf(Template02) == 0) {
        setTag(Template02, 1);
        resetStickyCardsBlock();
    }
    // A new login must not inherit the previous user's punch.
    if (session_.Elapsed != prefillLogin_) {
        // Remembered at once, so this clearing runs once per login and a later Reset keeps the
        // punch.
        prefillLogin_ = session_.Elapsed;
        // An invalid time makes the test below pass, so a new login asks for its punch without
        // waiting out the minute.
        session_.UserIDChecked = QDateTime();
        session_.UserStarting = QDateTime();
        session_.UserActivity = 0;
        session_.UserActivityName.clear();
        session_.UserGH = 0;
        session_.UserPH = 0;
        session_.UserPath = 0;
    }
    const QDateTime now = QDateTime::currentDateTime();
    // Spares the provider repeated questions: after a check at 10:00:00, a Reset at 10:00:59 does
    // not ask, and one at 10:01:01 does.
    if (!session_.UserIDChecked.isValid() || now.addSecs(-60) > session_.UserIDChecked) prefillFromLastPunch();
    clearPhoto();
    active = TabControlTemplates->currentWidget();
    if (active == Template00) toDo->reload();
    // Comes after the prefill, which may have selected another greenhouse, and that value is
    // passed to the history.
    if (active == TabItem1) history->reload(session_.Username, pick_list::value(IPMGreenhouse));
    btnResetIPMRecord->setText(active == Template00 ? QStringLiteral("Update") : QStringLiteral("Reset"));
}

// Emptying a template starts it over: a save of it that stopped half way is
// given up.
void Tfrm217::resetIssueBlock() {
    pending_.erase(Template01);
    const std::array<QComboBox*, 7> classification = {ComboBoxTemplate01IPMTYPE,  ComboBoxTemplate01IPMSEVERITY,
                                                      ComboBoxTemplate01IPMCLASS, ComboBoxTemplate01IPMSCALE,
                                                      ComboBoxTemplate01IPMZONE,  ComboBoxTemplate01IPMSTATUS,
                                                      ComboBoxTemplate01IPMSCOPE};
    const std::array<QComboBox*, 9> location = {IPMGreenhouse, IPMPhase,   IPMPMU,     IPMPath,      IPMSector,
                                                IPMBay,        IPMSection, IPMVariety, IPMSupervisor};
    // Emptied before filling, because the lookup rows are added to whatever a list holds and would
    // otherwise appear twice after a second Reset.
    for (QComboBox* box : classification) box->clear();
    MemoTemplate01Comments->clear();
    MemoTemplate01Resolution->clear();
    for (QComboBox* box : combounitsT1D) box->clear();
    for (QSpinBox* box : spinT1Whole) box->setValue(0);
    for (QDoubleSpinBox* box : spinT1Decimal) box->setValue(0);
    dateT1D13->setEmpty();
    dateT1D14->setEmpty();
    editT1D15->clear();
    editT1D16->clear();
    // Done before the signals are blocked, so listeners still hear that the old selection is gone.
    for (QComboBox* box : location) box->clear();

    {
        // Filling selects each box's first item as a side effect; the step
        // after the loop decides the selections.
        std::vector<std::unique_ptr<QSignalBlocker>> quiet;
        // The blockers last until the closing brace and are released as well when the provider
        // call throws, so no box is left silent.
        for (QComboBox* box : location) quiet.push_back(std::make_unique<QSignalBlocker>(box));
        OpenProvider(CDS_IPM_LOOKUPS, ipm_providers::kLookups, {});
        // One pass serves all lists: the group of each row decides where it goes, and the rows may
        // come in any order.
        for (; !CDS_IPM_LOOKUPS.Eof(); CDS_IPM_LOOKUPS.Next()) {
            applyIssueLookup(CDS_IPM_LOOKUPS.AsInteger("GROUPTYPE"), CDS_IPM_LOOKUPS.AsInteger("LOOKUP"),
                             CDS_IPM_LOOKUPS.AsString("RESPONSE"));
        }
        // Still silent. It undoes the selection that filling made, so that choosing item 0 after
        // the block is a real change and is signalled; from 0 to 0 the boxes would emit nothing.
        for (QComboBox* box : location) box->setCurrentIndex(-1);
    }

    // A list that got no rows stays at -1, without a selection.
    for (QComboBox* box : classification) box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    for (QComboBox* box : location) box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    // Units are filled but left unselected, unlike the lists above, so a unit is only there when a
    // person picks it.
    for (QComboBox* box : combounitsT1D) box->setCurrentIndex(-1);
    btnAddIPMRecord->setText(QStringLiteral("Add General IPM Issue Record"));
}

// Sends one lookup row to its control by group number. Groups not named here are passed over, so
// the provider may return rows meant for other templates.
void Tfrm217::applyIssueLookup(int group, int lookup, const QString& response) {
    const auto add = [&](QComboBox* box) { pick_list::add(box, response, lookup); };
    switch (group) {
    case 182: add(ComboBoxTemplate01IPMTYPE); break;
    case 183: add(ComboBoxTemplate01IPMSEVERITY); break;
    case 192: add(ComboBoxTemplate01IPMCLASS); break;
    case 193: add(ComboBoxTemplate01IPMSCALE); break;
    case 194:
        // Rows with -1 are left out here and in groups 198 and 201, while the other lists take
        // every row. The zones go to two boxes, the template's own and the one in the location
        // bar.
        if (lookup != -1) {
            add(ComboBoxTemplate01IPMZONE);
            add(IPMPMU);
        }
        break;
    case 195: add(ComboBoxTemplate01IPMSTATUS); break;
    case 196: add(ComboBoxTemplate01IPMSCOPE); break;
    case 197:
        // Lookups count from 1 and the labels from 0, so lookup 1 names lblT1D[0] and 16 names
        // lblT1D[15]; the test keeps other numbers out of the array. The entry field beside the
        // label gets the same text as its spoken name.
        if (lookup >= 1 && lookup <= 16) {
            lblT1D[lookup - 1]->setText(response);
            if (QWidget* entry = lblT1D[lookup - 1]->buddy()) entry->setAccessibleName(response);
        }
        break;
    case 198:
        if (lookup != -1) add(IPMSector);
        break;
    case 201:
        if (lookup != -1) {
            for (QComboBox* box : combounitsT1D) add(box);
        }
        break;
    case 207: {
        QWidget* const tabs[] = {Template01, Template02, Template03, Template04, Template05, Template06};
        // Only full hundreds are tab captions: 300 gives 300 / 100 - 1 = 2, which is Template03.
        // Numbers between them, such as 201, belong to the template settings that
        // applyStickySetting reads. The upper bound of 600 keeps the index within the six entries.
        if (lookup % 100 == 0 && lookup >= 100 && lookup <= 600)
            TabControlTemplates->setTabText(TabControlTemplates->indexOf(tabs[lookup / 100 - 1]), response);
        break;
    }
    case 1001: add(IPMGreenhouse); break;
    case 1002: add(IPMPhase); break;
    case 1003: add(IPMVariety); break;
    case 1004: add(IPMBay); break;
    case 1005: add(IPMSupervisor); break;
    case 1006: add(IPMSection); break;
    case 1007: add(IPMPath); break;
    default: break;
    }
}

// Empties the three cards, reads the settings and the card types in one pass, and selects the
// default types last, when the lists are complete.
void Tfrm217::resetStickyCardsBlock() {
    pending_.erase(Template02);
    for (int card = 0; card < 3; ++card) {
        // Lasts for one turn of the loop and keeps the clearing of this card's list from being
        // signalled.
        QSignalBlocker quiet(comboT2Sticky[card]);
        comboT2Sticky[card]->clear();
        // 0 stands for no default type; the selection at the end skips such a card.
        stickyDefaultType[card] = 0;
        spinT2Sticky[card]->setValue(0);
        trackT2Sticky[card]->setValue(0);
    }
    // These labels are not for display: they hold the template's settings as text, put there by
    // applyStickySetting.
    for (QLabel* holder : {T2DEFIPMCLASS, T2DEFIPMTYPE, T2DEFIPMSEVERITY, T2DEFIPMSCALE, T2DEFIPMSTATUS, T2DEFIPMSCOPE,
                           T2DEFIPMZONE, T2IPMTYPELIST, T2DEFIPMUNITS})
        holder->hide();
    T2MemoComments->clear();
    T2MemoResolution->clear();

    {
        QSignalBlocker quiet1(comboT2Sticky[0]), quiet2(comboT2Sticky[1]), quiet3(comboT2Sticky[2]);
        OpenProvider(CDS_IPM_LOOKUPS, ipm_providers::kLookups, {});
        for (; !CDS_IPM_LOOKUPS.Eof(); CDS_IPM_LOOKUPS.Next()) {
            const int group = CDS_IPM_LOOKUPS.AsInteger("GROUPTYPE");
            const int lookup = CDS_IPM_LOOKUPS.AsInteger("LOOKUP");
            const QString response = CDS_IPM_LOOKUPS.AsString("RESPONSE");
            // Settings go first because the test below reads one of them, T2IPMTYPELIST. A type
            // row is judged by the text held at that moment, so setting 210 has to be in place
            // before the rows of group 182.
            if (group == 207) applyStickySetting(lookup, response);
            // A plain substring test, as the setting has always been read.
            if (group == 182 && T2IPMTYPELIST->text().contains(QString::number(lookup))) {
                // All three cards offer the same types. With the text "112,115", lookup 112 is
                // added and 113 is not.
                for (QComboBox* box : comboT2Sticky) pick_list::add(box, response, lookup);
            }
        }
        // Drops the item that filling selected, so a card without a default type starts empty.
        for (QComboBox* box : comboT2Sticky) box->setCurrentIndex(-1);
    }
    for (int card = 0; card < 3; ++card) {
        // The blockers are gone by now, so choosing a default is signalled like any other change.
        if (stickyDefaultType[card] > 0) pick_list::selectValue(comboT2Sticky[card], stickyDefaultType[card]);
    }
    // Called outright, so it runs even when no card has a default type and nothing was selected
    // above.
    comboT2Sticky1Change();
}

// Takes the rows of group 207 numbered 201 to 223; the rest, including the full hundreds used as
// tab captions, fall through to default.
void Tfrm217::applyStickySetting(int lookup, const QString& response) {
    switch (lookup) {
    case 201: T2DEFIPMCLASS->setText(response); break;
    case 202: T2DEFIPMTYPE->setText(response); break;
    case 203: T2DEFIPMSEVERITY->setText(response); break;
    case 204: T2DEFIPMSCALE->setText(response); break;
    case 205: T2DEFIPMSTATUS->setText(response); break;
    case 206: T2DEFIPMSCOPE->setText(response); break;
    case 207: T2DEFIPMZONE->setText(response); break;
    case 210: T2IPMTYPELIST->setText(response); break;
    case 211: {
        // The slider and the number box have separate limits, 211 and 213. Each is read as a
        // decimal and cut to a whole number, as both controls count in whole steps.
        const int maximum = settingDecimal(lookup, response);
        for (QSlider* track : trackT2Sticky) track->setMaximum(maximum);
        break;
    }
    case 212: T2DEFIPMUNITS->setText(response); break;
    case 213: {
        const int maximum = settingDecimal(lookup, response);
        for (QSpinBox* box : spinT2Sticky) box->setMaximum(maximum);
        break;
    }
    case 221:
    case 222:
    // 221 to 223 become cards 0 to 2. The number is only noted here, because the type it names may
    // not be in the list yet.
    case 223: stickyDefaultType[lookup - 221] = settingInteger(lookup, response); break;
    default: break;
    }
}

// Takes the place and activity of the person's last punch into the session and selects that place
// in the location bar. The lists must be filled already, which the first Reset sees to.
void Tfrm217::prefillFromLastPunch() {
    // Stamped before the question, so an empty answer or an error also counts as a check and the
    // next Reset within the minute does not ask again.
    session_.UserIDChecked = QDateTime::currentDateTime();
    OpenProvider(CDS_LastPunch, ipm_providers::kLastPunch,
                 {ProviderParam::String(QStringLiteral("USERNAME"), session_.Username)});
    if (CDS_LastPunch.IsEmpty()) return;
    const QDateTime starting = CDS_LastPunch.AsDateTime("STARTING");
    // A punch from another day says nothing about where the person is now; session and lists then
    // stay as they are.
    if (!starting.isValid() || starting.date() != QDate::currentDate()) return;
    session_.UserID = CDS_LastPunch.AsInteger("EMPLOYEE");
    session_.UserStarting = starting;
    session_.UserActivity = CDS_LastPunch.AsInteger("ACTIVITY");
    session_.UserActivityName = CDS_LastPunch.AsString("NAME");
    session_.UserGH = CDS_LastPunch.AsInteger("GREENHOUSE");
    session_.UserPH = CDS_LastPunch.AsInteger("PHASE");
    session_.UserPath = CDS_LastPunch.AsInteger("PATH");
    // Only the greenhouse has a fallback: 0 becomes 1, while phase and path are used as read.
    if (session_.UserGH < 1) session_.UserGH = 1;
    pick_list::selectValue(IPMGreenhouse, session_.UserGH);
    pick_list::selectValue(IPMPhase, session_.UserPH);
    pick_list::selectValue(IPMPath, session_.UserPath);
    if (session_.Debug) showPrefillCaption();
}

// Shows the result of the prefill in debug sessions, for example "IPM   USER / Phase 2 / Scouting
// / 07:30:00".
void Tfrm217::showPrefillCaption() {
    // The session holds only the phase's number, so its name comes from the list and is empty when
    // nothing is selected.
    const QString phase = IPMPhase->currentIndex() >= 0 ? IPMPhase->currentText().trimmed() : QString();
    services_.showCaption(QStringLiteral("IPM   ") + session_.Username.trimmed() + QStringLiteral(" / ") + phase +
                          QStringLiteral(" / ") + session_.UserActivityName.trimmed() + QStringLiteral(" / ") +
                          session_.UserStarting.toString(QStringLiteral("HH:mm:ss")));
}
