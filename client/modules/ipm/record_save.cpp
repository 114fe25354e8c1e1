/*
 * Stores a pressed save step by step through the server's providers and marks a step done once its
 * call has returned. RecordWriter::run() takes the records in turn: draw a number, log the access,
 * store and link the photo, store the covered places, and last the record itself. The flags,
 * numbers and write keys live in RecordSave and not in the writer, so after an exception the same
 * RecordSave can be passed to run() again and resumes at the first open step.
 */
#include "modules/ipm/record_save.h"

#include "modules/ipm/photo_encoding.h"

#include "modules/module_services.h"
#include "remote/providers.h"
#include "wire/reference_code.h"

using ipm_providers::NumberRange;

// Both sizes are encoded here, so a retry sends the same bytes under the same write key.
RecordSave::Photo RecordSave::Photo::of(const QImage& picture) {
    return {.jpeg = photo_encoding::storedJpeg(picture),
            .thumbnail = photo_encoding::jpeg(photo_encoding::thumbnail(picture))};
}

int RecordSave::recordsLeft() const {
    int left = 0;
    for (const Record& record : records) left += record.stored ? 0 : 1;
    return left;
}

NumberRange numberRangeFor(qint32 user) {
    const auto range = ipm_providers::numberRangeOf(user);
    if (!range) {
        throw SaveRefused{
            QStringLiteral("Your user number %1 has no range of record numbers (user numbers go up to 21473), "
                           "so nothing can be saved. Please ask your administrator to check your user number.")
                .arg(user)};
    }
    return *range;
}

RecordWriter::RecordWriter(ModuleServices& services, Caption caption)
    : services_(services),
      caption_(std::move(caption)),
      CDS_IPM_ADD(services.connection()),
      CDS_NewIPMID(services.connection()),
      CDS_NewIPMPhotoID(services.connection()),
      CDS_IPMAddPhoto(services.connection()),
      CDS_IPMAddPhotoID(services.connection()),
      CDS_IPMAddRecordPlace(services.connection()) {}

void RecordWriter::run(RecordSave& save) {
    for (RecordSave::Record& record : save.records) {
        // A resumed save passes over the records that got through; the one that failed is taken up
        // again with its own flags.
        if (record.stored) continue;
        AddIPMRecordInit(save, record);
        if (save.photo) {
            // The photo is stored once, with the first record that gets here; later records just
            // add their link. Three records make one photo and three links.
            if (!save.photo->stored) AddIPMPhoto(save, record);
            if (!record.linked) AddIPMPhotoLink(save, record);
        }
        for (RecordSave::Place& place : record.places)
            if (!place.stored) AddIPMRecordPlace(save, record, place);
        record.params.setInteger(QStringLiteral("IPMID"), record.number);
        record.params.setString(QStringLiteral("IPMREF"), record.referenceCode);
        // Set before the call, because a call that throws may still have reached the server.
        save.writeSent = true;
        if (record.templateKind == 0) {
            ExecuteProvider(CDS_IPM_ADD, ipm_providers::kAddRecord, record.params.list(), record.storeKey);
        } else {
            // A copy, so that IPMTEMPLATE goes out with this call and is not left behind in
            // record.params for a retry to add twice.
            std::vector<ProviderParam> params = record.params.list();
            params.push_back(ProviderParam::Integer(QStringLiteral("IPMTEMPLATE"), record.templateKind));
            ExecuteProvider(CDS_IPM_ADD, ipm_providers::kAddTemplateRecord, params, record.storeKey);
        }
        record.stored = true;
    }
}

void RecordWriter::AddIPMRecordInit(RecordSave& save, RecordSave::Record& record) {
    // The number is the highest one in the range plus one, so it is drawn at the record's own
    // turn, after the record before it has been stored. A number kept from an earlier attempt is
    // used again.
    if (record.number == 0) {
        caption_(QStringLiteral("Adding ") + record.description + QStringLiteral(" from ") + save.username +
                 QLatin1Char('/') + QString::number(save.user) + QStringLiteral("..."));
        record.number = nextNumber(save, CDS_NewIPMID, ipm_providers::kNewRecordId, QStringLiteral("record"));
        record.referenceCode = QString::fromStdString(MakeReferenceCode(record.number));
    }
    const QString shown = QString::number(record.number) + QLatin1Char('/') + record.referenceCode;
    caption_(QStringLiteral("Adding Record ") + shown + QStringLiteral("..."));
    // The access is logged before the record is written; a retry whose log entry was acknowledged
    // stops here, after showing its caption again.
    if (record.logged) return;
    save.writeSent = true;
    services_.logAccess(2217, QStringLiteral("Add ") + record.description + QStringLiteral(": ") + shown, 0,
                        record.logKey);
    record.logged = true;
}

void RecordWriter::AddIPMPhoto(RecordSave& save, const RecordSave::Record& record) {
    RecordSave::Photo& photo = *save.photo;
    const QString shown = QString::number(record.number) + QLatin1Char('/') + record.referenceCode;
    // Kept over a retry, so the log entry and the photo carry the same number.
    if (photo.number == 0) {
        caption_(QStringLiteral("Adding Photo for IPMID ") + shown);
        photo.number = nextNumber(save, CDS_NewIPMPhotoID, ipm_providers::kNewPhotoId, QStringLiteral("photo"));
    }
    const QString action =
        QStringLiteral("IPM Photo #") + QString::number(photo.number) + QStringLiteral(" for ") + shown;
    caption_(QStringLiteral("Adding ") + action + QStringLiteral("..."));
    if (!photo.logged) {
        save.writeSent = true;
        services_.logAccess(2217, QStringLiteral("Add ") + action, 0, photo.logKey);
        photo.logged = true;
    }
    save.writeSent = true;
    ExecuteProvider(CDS_IPMAddPhoto, ipm_providers::kAddPhoto,
                    {ProviderParam::Integer(QStringLiteral("PHOTO_ID"), photo.number),
                     ProviderParam::Blob(QStringLiteral("PHOTO"), photo.jpeg),
                     ProviderParam::Blob(QStringLiteral("PHOTO_TN"), photo.thumbnail),
                     ProviderParam::String(QStringLiteral("MODIFIER"), save.username)},
                    photo.storeKey);
    photo.stored = true;
}

void RecordWriter::AddIPMPhotoLink(RecordSave& save, RecordSave::Record& record) {
    save.writeSent = true;
    ExecuteProvider(CDS_IPMAddPhotoID, ipm_providers::kLinkPhoto,
                    {ProviderParam::Integer(QStringLiteral("PHOTO_ID"), save.photo->number),
                     ProviderParam::Integer(QStringLiteral("IPM_ID"), record.number),
                     ProviderParam::String(QStringLiteral("MODIFIER"), save.username)},
                    record.linkKey);
    record.linked = true;
}

void RecordWriter::AddIPMRecordPlace(RecordSave& save, const RecordSave::Record& record, RecordSave::Place& place) {
    save.writeSent = true;
    // A place without a bay is sent as bay 0.
    ExecuteProvider(CDS_IPMAddRecordPlace, ipm_providers::kAddRecordPlace,
                    {ProviderParam::Integer(QStringLiteral("IPM_ID"), record.number),
                     ProviderParam::Integer(QStringLiteral("GREENHOUSE"), place.greenhouse),
                     ProviderParam::Integer(QStringLiteral("PATH"), place.path),
                     ProviderParam::Integer(QStringLiteral("BAY"), place.bay.value_or(0)),
                     ProviderParam::String(QStringLiteral("MODIFIER"), save.username)},
                    place.storeKey);
    place.stored = true;
}

// The next number after the highest in the user's range, refused when the
// range is used up.
qint32 RecordWriter::nextNumber(const RecordSave& save, RowSet& rowSet, const QString& provider, const QString& what) {
    const NumberRange range = numberRangeFor(save.user);
    const qint32 last = ipm_providers::lastNumber(rowSet, provider, range);
    // With a range of 1000 to 1999, a last number of 1998 gives 1999, while 1999 is refused. The
    // test also keeps last + 1 inside the range and clear of overflow. A last number below the
    // range is refused too.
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
