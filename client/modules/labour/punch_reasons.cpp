/*
 * Offers the reason and comment that go with a change to a punch, and hands them out as one value.
 * load refills the reasons from the server, because reads the present choice, and used empties the
 * comment while the reason stays. chooser_ remembers whose choice the box holds, so one user's
 * reason is not carried over to the next.
 */
#include "modules/labour/punch_reasons.h"

#include "app/session.h"
#include "modules/labour/labour_controls.h"
#include "modules/pick_list.h"
#include "remote/providers.h"

#include <QComboBox>
#include <QLineEdit>

namespace labour {
namespace {

// The server keeps at most this many characters of a comment.
constexpr int kLongestComment = 500;

}  // namespace

PunchReasons::PunchReasons(RemoteConnection& connection, const Session& session, QWidget* parent)
    : QObject(parent), CDS_PunchReasons(connection), session_(session) {
    ComboBoxReason = pickBox(parent, "ComboBoxReason", QStringLiteral("Reason"));
    ComboBoxReason->setMinimumWidth(150);
    ComboBoxReason->setMinimumHeight(kButtonHeight);
    edtPunchComment = named(new QLineEdit(parent), "edtPunchComment");
    edtPunchComment->setPlaceholderText(QStringLiteral("Comment (optional)"));
    edtPunchComment->setAccessibleName(QStringLiteral("Comment"));
    edtPunchComment->setMinimumHeight(kButtonHeight);
    edtPunchComment->setMaxLength(kLongestComment);
    connect(ComboBoxReason, &QComboBox::currentIndexChanged, this, [this] {
        chooser_ = session_.Username;
        emit choiceChanged();
    });
}

void PunchReasons::load() {
    // Read before the box is cleared, which would lose it. Another user's choice counts as none.
    const std::optional<int> kept = chooser_ == session_.Username ? pickValue(ComboBoxReason) : std::nullopt;
    CDS_PunchReasons.Close();
    clearPickList(ComboBoxReason);
    OpenProvider(CDS_PunchReasons, labour_providers::PunchReasons, {});
    std::vector<PickItem> reasons;
    RowSet& rows = CDS_PunchReasons;
    for (rows.First(); !rows.IsEmpty() && !rows.Eof(); rows.Next())
        reasons.push_back({rows.AsString("RESPONSE"), rows.AsInteger("REASON")});
    fillPickList(ComboBoxReason, reasons);
    // A kept reason that is no longer offered gives way to the first one; an empty list leaves
    // nothing chosen.
    if (!kept || !selectPickValue(ComboBoxReason, *kept)) ComboBoxReason->setCurrentIndex(reasons.empty() ? -1 : 0);
    chooser_ = session_.Username;
    // Sent even when the index ends up where it was, since the reasons behind it may differ.
    emit choiceChanged();
}

std::optional<labour_providers::Because> PunchReasons::because() const {
    const std::optional<int> reason = pickValue(ComboBoxReason);
    // Without a reason there is no value at all, even if a comment has been typed.
    if (!reason) return std::nullopt;
    return labour_providers::Because{*reason, edtPunchComment->text().trimmed()};
}

void PunchReasons::used() { edtPunchComment->clear(); }

}  // namespace labour
