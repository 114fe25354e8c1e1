/*
 * Checks and fills the part of a save that the tabs have in common. A tab's takeSave() calls
 * requirePlace() first, then newSave(), then fillCommon() once per record, so a missing place or
 * number range refuses the press before a record is built.
 */
#include "modules/ipm/record_context.h"

namespace {

// The order decides which gap is named: with phase and post both empty, the message speaks of the
// phase.
const std::pair<IpmLocation::Part, const char*> kNeeded[] = {{IpmLocation::Greenhouse, "Greenhouse"},
                                                             {IpmLocation::Phase, "Phase"},
                                                             {IpmLocation::Path, "Path"},
                                                             {IpmLocation::Post, "Post"}};

[[noreturn]] void missing(const char* what) {
    throw SaveRefused{
        QStringLiteral("The %1 list has nothing selected (its list came back empty), so the record cannot be "
                       "saved. Nothing was stored; press Reset to load the lists again.")
            .arg(QString::fromLatin1(what))};
}

}  // namespace

void RecordContext::requirePlace(bool withZone) const {
    for (const auto& [part, what] : kNeeded) {
        if (!location[part]) missing(what);
    }
    if (withZone && !location[IpmLocation::Zone]) missing("Zone");
}

RecordSave RecordContext::newSave() const {
    // Called for its throw alone; the range is looked up again when RecordWriter draws a number.
    numberRangeFor(user);
    return RecordSave{.user = user, .username = username};
}

void RecordContext::fillCommon(ipm_providers::RecordParams& params, const QString& comments,
                               const QString& resolution) const {
    const std::pair<const char*, IpmLocation::Part> places[] = {
        {"GREENHOUSE", IpmLocation::Greenhouse},
        {"PHASE", IpmLocation::Phase},
        {"PATH", IpmLocation::Path},
        {"POST", IpmLocation::Post},
        {"BAY", IpmLocation::Bay},
        {"SECTION", IpmLocation::Section},
        {"SUPERVISOR", IpmLocation::Supervisor},
        {"VARIETY", IpmLocation::Variety},
    };
    // Bay, section, supervisor and variety are passed on unchecked, since requirePlace() does not
    // ask for them; the zone is left to the caller.
    for (const auto& [name, part] : places) params.setInteger(QString::fromLatin1(name), location[part]);
    params.setWideString(QStringLiteral("COMMENTS"), comments);
    params.setWideString(QStringLiteral("RESOLUTION"), resolution);
    params.setInteger(QStringLiteral("REPORTEDEMPLOYEE"), user);
    params.setInteger(QStringLiteral("REPORTEDACTIVITY"), activity);
    params.setDateTime(QStringLiteral("REPORTEDSTARTING"), starting);
    params.setString(QStringLiteral("USERNAME6"), username);
}
