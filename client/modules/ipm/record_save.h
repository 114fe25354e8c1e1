// One press of the add button: the records and the photo it stores, taken at
// the press, and how far it got. A save that stopped half way (a server gone,
// a lost answer) is pressed again and goes on from the first step not
// acknowledged, with the numbers already drawn and the write keys of the
// first press, so nothing is stored twice.
#pragma once

#include "modules/ipm/ipm_providers.h"

#include "remote/row_set.h"
#include "remote/write_key.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class ModuleServices;

// A save refused before it could store something wrong; the message says why.
struct SaveRefused {
    QString message;
};

struct RecordSave {
    // A place a treatment covered: a path of a greenhouse, or one bay of it.
    struct Place {
        qint32 greenhouse = 0;
        qint32 path = 0;
        std::optional<qint32> bay;  // none: every bay of the path
        bool stored = false;
        remote::WriteKey storeKey = remote::WriteKey::make();

        bool sameAs(const Place& other) const {
            return greenhouse == other.greenhouse && path == other.path && bay == other.bay;
        }
    };
    struct Record {
        QString description;  // "IPM Sticky Card 2 Record"
        // 0: an IPM Issue or sticky-card record; else the template kind a
        // record of the other templates is stored with.
        int templateKind = 0;
        ipm_providers::RecordParams params;
        // Sent before the record, like its photo link; none: the record's own place.
        std::vector<Place> places;
        qint32 number = 0;  // drawn; 0 until then
        QString referenceCode;
        bool logged = false;
        bool linked = false;
        bool stored = false;
        remote::WriteKey logKey = remote::WriteKey::make();
        remote::WriteKey linkKey = remote::WriteKey::make();
        remote::WriteKey storeKey = remote::WriteKey::make();
    };
    struct Photo {
        // The picture as stored, encoded now: at the press, whatever the
        // box shows later.
        static Photo of(const QImage& picture);

        QByteArray jpeg;
        QByteArray thumbnail;
        qint32 number = 0;
        bool logged = false;
        bool stored = false;
        remote::WriteKey logKey = remote::WriteKey::make();
        remote::WriteKey storeKey = remote::WriteKey::make();
    };

    qint32 user = 0;  // whose number range
    QString username;
    std::vector<Record> records;
    std::optional<Photo> photo;
    // A write (an access-log entry included) may have reached the server:
    // from then on the save goes on as it was pressed, or a repeat with other
    // content could store a copy.
    bool writeSent = false;

    int recordsLeft() const;
    bool finished() const { return recordsLeft() == 0; }
};

// The user's number range; refused with a message when he has none.
ipm_providers::NumberRange numberRangeFor(qint32 user);

// The steps of a save, through the IPM providers on the menu connection.
class RecordWriter {
public:
    using Caption = std::function<void(const QString&)>;

    RecordWriter(ModuleServices& services, Caption caption);

    // Runs every step of `save` not acknowledged yet, in the order of the
    // first press. A failing step throws and leaves what went before
    // acknowledged in `save`.
    void run(RecordSave& save);

private:
    void AddIPMRecordInit(RecordSave& save, RecordSave::Record& record);
    void AddIPMPhoto(RecordSave& save, const RecordSave::Record& record);
    void AddIPMPhotoLink(RecordSave& save, RecordSave::Record& record);
    void AddIPMRecordPlace(RecordSave& save, const RecordSave::Record& record, RecordSave::Place& place);
    qint32 nextNumber(const RecordSave& save, RowSet& rowSet, const QString& provider, const QString& what);

    ModuleServices& services_;
    Caption caption_;
    RowSet CDS_IPM_ADD;
    RowSet CDS_NewIPMID;
    RowSet CDS_NewIPMPhotoID;
    RowSet CDS_IPMAddPhoto;
    RowSet CDS_IPMAddPhotoID;
    RowSet CDS_IPMAddRecordPlace;
};
