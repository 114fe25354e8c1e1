#include "ipm_parts.h"

namespace server::ipm {
namespace {

using wire::Type;

constexpr int kUserNameLength = 32;

// Numbers come from the user's own range, so one user's writes never take
// the numbers another user's tablet is about to use.
ProviderParam ownNumberParam(const char* name) {
    return {QString::fromLatin1(name), Type::Integer, 0, false, Binds::OwnNumberRange};
}

// The record's parameters in the order the client declares them.
std::vector<ProviderParam> recordParams() {
    std::vector<ProviderParam> params{ownNumberParam("IPMID"), {QStringLiteral("IPMREF"), Type::String, 6}};
    for (const char* name : {"IPMCLASS", "IPMTYPE", "IPMSEVERITY", "IPMSCOPE", "IPMSCALE", "IPMZONE", "IPMSTATUS",
                             "GREENHOUSE", "PHASE", "PATH", "POST"})
        params.push_back({QString::fromLatin1(name), Type::Integer});
    params.push_back({QStringLiteral("COMMENTS"), Type::WideString});
    params.push_back({QStringLiteral("RESOLUTION"), Type::WideString});
    for (int n = 1; n <= 16; ++n) {
        const Type type = n <= 4 || (n >= 9 && n <= 12) ? Type::Integer
                          : n <= 8                      ? Type::Float
                          : n <= 14                     ? Type::Date
                                                        : Type::String;
        params.push_back({QStringLiteral("DATA%1").arg(n), type});
    }
    for (int n = 1; n <= 16; ++n) params.push_back({QStringLiteral("DATAUNITS%1").arg(n), Type::Integer});
    params.push_back({QStringLiteral("REPORTEDEMPLOYEE"), Type::Integer, 0, false, Binds::OwnEmployee});
    params.push_back({QStringLiteral("REPORTEDACTIVITY"), Type::Integer});
    params.push_back({QStringLiteral("REPORTEDSTARTING"), Type::DateTime});
    for (const char* name : {"BAY", "SECTION", "SUPERVISOR", "VARIETY"})
        params.push_back({QString::fromLatin1(name), Type::Integer});
    params.push_back({QStringLiteral("USERNAME6"), Type::String, kUserNameLength, false, Binds::ActingUser});
    return params;
}

ProviderParam modifierParam() {
    return {QStringLiteral("MODIFIER"), Type::String, kUserNameLength, false, Binds::ActingUser};
}

// An insert whose MODIFIED is the server's time.
Provider stampedInsert(const QString& intoValues, std::vector<ProviderParam> params) {
    Provider insert;
    insert.kind = Provider::Kind::Execute;
    insert.sql = QStringLiteral("INSERT INTO ") + intoValues;
    insert.params = std::move(params);
    insert.serverNow = {QStringLiteral("MODIFIED")};
    return insert;
}

// Columns of the same names take the parameters; the user name becomes the
// modifier, and the key on IPMID refuses a number stored before.
Provider recordInsert(std::vector<ProviderParam> params) {
    QStringList columns{QStringLiteral("ipmstamp"), QStringLiteral("modified"), QStringLiteral("modifier")};
    QStringList values{QStringLiteral(":IPMSTAMP"), QStringLiteral(":MODIFIED"), QStringLiteral(":USERNAME6")};
    for (const ProviderParam& param : params) {
        if (param.name == QLatin1String("USERNAME6")) continue;
        columns << param.name.toLower();
        values << QLatin1Char(':') + param.name;
    }
    Provider add = stampedInsert(QStringLiteral("ipm_record (%1) VALUES (%2)")
                                     .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
                                 std::move(params));
    add.serverNow << QStringLiteral("IPMSTAMP");
    return add;
}

}  // namespace

Provider addRecordProvider() { return recordInsert(recordParams()); }

// The record as the original save stores it, with the template it was made
// with, so that every template's records can be told apart.
Provider addTemplateRecordProvider() {
    std::vector<ProviderParam> params = recordParams();
    params.push_back({QStringLiteral("IPMTEMPLATE"), Type::Integer});
    Provider add = recordInsert(params);
    Provider checked = add;
    checked.module = kIpmModule;
    checked.run = [add](const ProviderCall& call) {
        db::Connection& db = call.db;
        const std::vector<wire::Value>& values = call.values;
        const wire::Value& kind = values.back();
        if (kind.isNull() || kind.integer() < 1 || kind.integer() > 6)
            throw RequestError(400, "The parameter IPMTEMPLATE must be 1 (IPM Issue) to 6 (Application).");
        return executeProvider(db, add, values, call.now, call.caller);
    };
    return checked;
}

// A place a treatment covered; like a photo link it may come before its
// record. A place sent again is stored once.
Provider addRecordPlaceProvider() {
    const Provider insert = stampedInsert(
        QStringLiteral("ipm_record_place (ipm_id, greenhouse, path, bay, modified, modifier) "
                       "VALUES (:IPM_ID, :GREENHOUSE, COALESCE(:PATH, 0), COALESCE(:BAY, 0), :MODIFIED, :MODIFIER) "
                       "ON CONFLICT DO NOTHING"),
        {ownNumberParam("IPM_ID"),
         {QStringLiteral("GREENHOUSE"), Type::Integer},
         {QStringLiteral("PATH"), Type::Integer},
         {QStringLiteral("BAY"), Type::Integer},
         modifierParam()});
    Provider checked = insert;
    checked.module = kIpmModule;
    checked.run = [insert](const ProviderCall& call) {
        db::Connection& db = call.db;
        const std::vector<wire::Value>& values = call.values;
        if (values[1].isNull()) throw RequestError(400, "The parameter GREENHOUSE must name the greenhouse treated.");
        return executeProvider(db, insert, values, call.now, call.caller);
    };
    return checked;
}

Provider addPhotoProvider() {
    return stampedInsert(QStringLiteral("ipm_photo (photo_id, photo, photo_tn, modified, modifier) "
                                        "VALUES (:PHOTO_ID, :PHOTO, :PHOTO_TN, :MODIFIED, :MODIFIER)"),
                         {ownNumberParam("PHOTO_ID"),
                          {QStringLiteral("PHOTO"), Type::Blob},
                          {QStringLiteral("PHOTO_TN"), Type::Blob},
                          modifierParam()});
}

// The record itself comes later: the link table does not refer to it.
Provider linkPhotoProvider() {
    return stampedInsert(QStringLiteral("ipm_photo_link (photo_id, ipm_id, modified, modifier) "
                                        "VALUES (:PHOTO_ID, :IPM_ID, :MODIFIED, :MODIFIER)"),
                         {ownNumberParam("PHOTO_ID"), ownNumberParam("IPM_ID"), modifierParam()});
}

}  // namespace server::ipm
