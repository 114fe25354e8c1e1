/*
 * Builds the typed parameter list of the record insert and works out the block of numbers that
 * belongs to a user. The RecordParams constructor turns the declared names and types into nulls,
 * which fixes the list's order and length. Each setter then reaches its entry through slot, which
 * checks name and type, and replaces the value in place. lastNumber asks a provider about a range
 * of the kind numberRangeOf returns.
 */
#include "modules/ipm/ipm_providers.h"

#include "remote/providers.h"

#include <limits>
#include <stdexcept>

namespace ipm_providers {
namespace {

struct Declared {
    const char* name;
    wire::Type type;
};

// The order here is the order of the finished list: 15 leading parameters, 16 data values, 16 data
// units and 8 closing ones, 55 in all. A new entry must go in at the place the provider declares
// it.
std::vector<Declared> declaredParams() {
    using wire::Type;
    std::vector<Declared> declared = {
        {"IPMID", Type::Integer},      {"IPMREF", Type::String},       {"IPMCLASS", Type::Integer},
        {"IPMTYPE", Type::Integer},    {"IPMSEVERITY", Type::Integer}, {"IPMSCOPE", Type::Integer},
        {"IPMSCALE", Type::Integer},   {"IPMZONE", Type::Integer},     {"IPMSTATUS", Type::Integer},
        {"GREENHOUSE", Type::Integer}, {"PHASE", Type::Integer},       {"PATH", Type::Integer},
        {"POST", Type::Integer},       {"COMMENTS", Type::WideString}, {"RESOLUTION", Type::WideString},
    };
    static const char* const kData[] = {"DATA1", "DATA2",  "DATA3",  "DATA4",  "DATA5",  "DATA6",  "DATA7",  "DATA8",
                                        "DATA9", "DATA10", "DATA11", "DATA12", "DATA13", "DATA14", "DATA15", "DATA16"};
    // The index counts from 0 and the names from 1: i = 4 is DATA5, the first Float. So DATA1 to 4
    // and 9 to 12 are Integer, 5 to 8 Float, 13 and 14 Date, 15 and 16 String.
    for (int i = 0; i < 16; ++i) {
        const Type type = i < 4    ? Type::Integer
                          : i < 8  ? Type::Float
                          : i < 12 ? Type::Integer
                          : i < 14 ? Type::Date
                                   : Type::String;
        declared.push_back({kData[i], type});
    }
    static const char* const kUnits[] = {"DATAUNITS1",  "DATAUNITS2",  "DATAUNITS3",  "DATAUNITS4",
                                         "DATAUNITS5",  "DATAUNITS6",  "DATAUNITS7",  "DATAUNITS8",
                                         "DATAUNITS9",  "DATAUNITS10", "DATAUNITS11", "DATAUNITS12",
                                         "DATAUNITS13", "DATAUNITS14", "DATAUNITS15", "DATAUNITS16"};
    for (const char* unit : kUnits) declared.push_back({unit, Type::Integer});
    declared.insert(declared.end(), {{"REPORTEDEMPLOYEE", Type::Integer},
                                     {"REPORTEDACTIVITY", Type::Integer},
                                     {"REPORTEDSTARTING", Type::DateTime},
                                     {"BAY", Type::Integer},
                                     {"SECTION", Type::Integer},
                                     {"SUPERVISOR", Type::Integer},
                                     {"VARIETY", Type::Integer},
                                     {"USERNAME6", Type::String}});
    return declared;
}

}  // namespace

// The digits are joined as text: user 217 gets 21700000 to 21799999. User 21473 still fits, with
// 2147399999 under the limit of 2147483647, while 21474 would end at 2147499999 and gets nothing.
// User 0 gets 0 to 99999.
std::optional<NumberRange> numberRangeOf(qint32 user) {
    if (user < 0) return std::nullopt;
    const QString text = QString::number(user);
    // Worked out in 64 bits, as the largest user number with five more digits has 15 digits and
    // would overflow 32 before the test could see it.
    const qint64 last = (text + QStringLiteral("99999")).toLongLong();
    if (last > std::numeric_limits<qint32>::max()) return std::nullopt;
    return NumberRange{static_cast<qint32>((text + QStringLiteral("00000")).toLongLong()), static_cast<qint32>(last)};
}

qint32 lastNumber(RowSet& rowSet, const QString& provider, const NumberRange& range) {
    // The start of the range goes in twice, as USERID1 and USERID2; only USERID3 carries its end.
    OpenProvider(rowSet, provider,
                 {ProviderParam::Integer(QStringLiteral("USERID1"), range.first),
                  ProviderParam::Integer(QStringLiteral("USERID2"), range.first),
                  ProviderParam::Integer(QStringLiteral("USERID3"), range.last)});
    return rowSet.AsInteger("LASTID");
}

RecordParams::RecordParams() {
    for (const Declared& declared : declaredParams())
        params_.push_back(ProviderParam::Null(QString::fromLatin1(declared.name), declared.type));
}

// Returns the entry itself, so the setters assign straight into the list. The type must match
// exactly: setInteger on DATA5, a Float, throws just as an unknown name does, instead of sending a
// value of the wrong type.
ProviderParam& RecordParams::slot(const QString& name, wire::Type type) {
    for (ProviderParam& param : params_) {
        if (param.name != name) continue;
        if (param.value.type() != type)
            throw std::logic_error("record parameter of another type: " + name.toStdString());
        return param;
    }
    throw std::logic_error("no record parameter " + name.toStdString());
}

// No value writes a null of the same type, which also takes back a value set earlier. The name and
// type stay as they were, so the entry can be found and set again.
void RecordParams::setInteger(const QString& name, std::optional<qint32> value) {
    slot(name, wire::Type::Integer) =
        value ? ProviderParam::Integer(name, *value) : ProviderParam::Null(name, wire::Type::Integer);
}

// Has no null form, and neither have the two string setters: to send null, leave the parameter
// unset after construction.
void RecordParams::setFloat(const QString& name, double value) {
    slot(name, wire::Type::Float) = ProviderParam::Float(name, value);
}

void RecordParams::setDate(const QString& name, std::optional<QDate> value) {
    slot(name, wire::Type::Date) =
        value ? ProviderParam::Date(name, *value) : ProviderParam::Null(name, wire::Type::Date);
}

void RecordParams::setDateTime(const QString& name, const QDateTime& value) {
    slot(name, wire::Type::DateTime) =
        value.isValid() ? ProviderParam::DateTime(name, value) : ProviderParam::Null(name, wire::Type::DateTime);
}

void RecordParams::setString(const QString& name, const QString& value) {
    slot(name, wire::Type::String) = ProviderParam::String(name, value);
}

void RecordParams::setWideString(const QString& name, const QString& value) {
    slot(name, wire::Type::WideString) = ProviderParam::WideString(name, value);
}

}  // namespace ipm_providers
