/*
 * Turns a stored request into a line for the list: the path gives the name of the provider or
 * method, the body is decoded into parameters, and the first matching name picks the wording.
 * Missing or unreadable parameters become empty text, so a damaged body still gets a line. A name
 * without wording of its own is shown as it is and counted as made by the user, so a new kind of
 * write does not go unnoticed.
 */
#include "offline/kept_write_text.h"

#include "wire/json.h"


namespace offline {
namespace {

constexpr std::string_view kProviderPrefix = "/datasnap/provider/";
constexpr std::string_view kMethodPrefix = "/datasnap/rest/TServerMethods1/";

// The provider's or the server method's name of a request path.
std::string_view nameOf(std::string_view path) {
    // "/datasnap/rest/TServerMethods1/LM_AddPunch/x" gives "LM_AddPunch"; without a further slash
    // the whole rest is taken. The result is a view into the caller's path and lives no longer
    // than it.
    for (const std::string_view prefix : {kProviderPrefix, kMethodPrefix}) {
        // For a path shorter than the prefix, substr gives what there is, which then differs;
        // nothing is thrown.
        if (path.substr(0, prefix.size()) != prefix) continue;
        const std::string_view rest = path.substr(prefix.size());
        return rest.substr(0, rest.find('/'));
    }
    return path;
}

// The parameters of the body; a body that is not one reads as none.
class Params {
public:
    explicit Params(std::string_view body) {
        try {
            values_ = wire::decodeParams(body);
        } catch (const wire::Error&) {
        }
    }
    QString text(const char* name) const {
        // Names are compared exactly, case included, and the first match wins.
        for (const wire::Param& param : values_)
            if (param.name == name) return shown(param.value);
        return {};
    }
    // A server method's argument, by position.
    QString argument(std::size_t position) const {
        // Counts from 0; a position past the end reads as empty.
        return position < values_.size() ? shown(values_[position].value) : QString();
    }

private:
    static QString shown(const wire::Value& value) {
        // Comes first, since a null has no value to read in the branches below.
        if (value.isNull()) return {};
        if (value.type() == wire::Type::Integer) return QString::number(value.integer());
        // QString::number keeps six significant digits here, so 1234567.0 reads as "1.23457e+06".
        if (value.type() == wire::Type::Float) return QString::number(value.real());
        return QString::fromStdString(value.text());
    }
    std::vector<wire::Param> values_;
};

// "2026-12-20T08:00:00.000" as "2026-12-20 08:00".
QString minute(const QString& dateTime) { return dateTime.left(16).replace(QLatin1Char('T'), QLatin1Char(' ')); }

}  // namespace

KeptWriteText describeWrite(std::string_view path, std::string_view body) {
    const std::string name(nameOf(path));
    const Params params(body);
    const auto worker = [&](const char* field) { return QStringLiteral("worker ") + params.text(field); };
    // Both values go into one arg() call, which fills the places in a single pass; a "%2" inside
    // the first value stays as text. Chained calls would replace it.
    if (name == "DSP_0013_IPM_ADD")
        return {QStringLiteral("IPM record %1 (%2)").arg(params.text("IPMID"), params.text("IPMREF")), true};
    // Not counted as made: a record with one photo and its link is three kept writes but adds one
    // to the count.
    if (name == "D0019_IPMAddPhoto") return {QStringLiteral("IPM photo %1").arg(params.text("PHOTO_ID")), false};
    if (name == "D0020_IPMAddPhotoID")
        return {QStringLiteral("IPM photo %1 linked to record %2").arg(params.text("PHOTO_ID"), params.text("IPM_ID")),
                false};
    if (name == "D0015_AddPunch")
        return {QStringLiteral("Punch of %1 at %2").arg(worker("EMPLOYEE1"), minute(params.text("STARTING"))), true};
    // The same write voids or restores, and TIMETYPE1 tells which: "0" reads as restored, anything
    // else, a missing value included, as voided. The parameter names here end in 1, unlike those
    // of LM_AddPunch.
    if (name == "D0011_LabourToggle")
        return {QStringLiteral("Punch of %1 at %2 %3")
                    .arg(worker("EMPLOYEE1"), minute(params.text("STARTING1")),
                         params.text("TIMETYPE1") == QLatin1String("0") ? QStringLiteral("restored")
                                                                       : QStringLiteral("voided")),
                true};
    if (name == "LM_AddPunch")
        return {QStringLiteral("Punch of %1 at %2").arg(worker("EMPLOYEE"), minute(params.text("STARTING"))), true};
    if (name == "LM_VoidPunch" || name == "LM_RestorePunch")
        return {QStringLiteral("Punch %1 %2").arg(params.text("WORKID"), name == "LM_VoidPunch"
                                                                           ? QStringLiteral("voided")
                                                                           : QStringLiteral("restored")),
                true};
    if (name == "LM_ChangePunch")
        return {QStringLiteral("Punch %1 changed to %2").arg(params.text("WORKID"), minute(params.text("STARTING"))),
                true};
    if (name == "D0024_AddWorkerNote")
        return {QStringLiteral("Note for %1 of %2").arg(worker("EMPLOYEE"), params.text("NOTEDATE")), true};
    if (name == "D0025_DelWorkerNote")
        return {QStringLiteral("Note of %1 of %2 deleted").arg(worker("EMPLOYEE"), params.text("NOTEDATE")), true};
    // Read by position, unlike the others: argument(2) is the third value in the body.
    if (name == "ULMIRA_LogAccess") return {QStringLiteral("Access log: ") + params.argument(2), false};
    if (name == "DSP_0002_Log" || name == "DSP_0002s_Log")
        return {QStringLiteral("Access log: ") + params.text("ACTION"), false};
    return {QString::fromStdString(name), true};
}

}  // namespace offline
