// Why a punch is added, voided, restored or changed: a pick list of the
// server's reasons beside the write buttons, which keeps its choice so the
// reason used last is the next write's default (one press stays one press),
// and an optional comment for the next write alone.
#pragma once

#include "modules/labour/labour_providers.h"
#include "remote/row_set.h"

#include <QObject>
#include <QString>

#include <optional>

class QComboBox;
class QLineEdit;
class QWidget;
class RemoteConnection;
struct Session;

namespace labour {

class PunchReasons : public QObject {
    Q_OBJECT
public:
    PunchReasons(RemoteConnection& connection, const Session& session, QWidget* parent);

    QComboBox* reasonBox() const { return ComboBoxReason; }
    QLineEdit* commentBox() const { return edtPunchComment; }

    // Reads the list again. The chosen reason stays while the same user is
    // logged in; for another one the list starts at its first reason.
    void load();
    // The reason and comment a write pressed now goes with; none without a reason.
    std::optional<labour_providers::Because> because() const;
    // A write went with the comment: the next one starts without it.
    void used();

signals:
    // A reason was chosen, or none is any more.
    void choiceChanged();

private:
    QComboBox* ComboBoxReason = nullptr;
    QLineEdit* edtPunchComment = nullptr;
    RowSet CDS_PunchReasons;
    const Session& session_;
    QString chooser_;  // who chose the present reason
};

}  // namespace labour
