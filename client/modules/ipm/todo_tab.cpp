/*
 * Shows the open items from D0055_IPMOpenItems and sends a resolution text for the selected one.
 * refresh loads CDS_ToDo and copies it into model_, so a grid row number also serves as a record
 * number in CDS_ToDo; selectedItem and stgToDoListSelChanged both rely on that shared order. A
 * change of row shows that item's comments and photo, while act sends the resolve and then calls
 * refresh. Row changes and edits of the resolution emit addCaptionChanged, because both bear on
 * what the add button says or accepts.
 */
#include "modules/ipm/todo_tab.h"

#include "modules/ipm/greenhouse_lights.h"
#include "modules/ipm/ipm_controls.h"
#include "modules/ipm/picture_box.h"
#include "modules/ipm/record_columns.h"

#include "app/message_dialog.h"
#include "app/session.h"

#include "remote/providers.h"
#include "remote/remote_error.h"
#include "remote/row_set_model.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kRed = 2;  // the light of a reading over its red level

}  // namespace

ToDoTab::ToDoTab(RemoteConnection& connection, const Session& session)
    : CDS_ToDo(connection), CDS_Thumbnail(connection), CDS_Resolve(connection), session_(session) {
    setObjectName(QStringLiteral("Template00"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    pnlGreenhouseLights = new GreenhouseLights(connection, this);
    outer->addWidget(pnlGreenhouseLights);
    auto* layout = new QHBoxLayout;
    outer->addLayout(layout, 1);
    auto* left = new QVBoxLayout;
    lblToDoCount = new QLabel(this);
    lblToDoCount->setObjectName(QStringLiteral("lblToDoCount"));
    stgToDoList = record_columns::grid(this, QStringLiteral("stgToDoList"), QStringLiteral("Open To-Do items"));
    model_ = new RowSetModel(this);
    model_->setColumns({record_columns::reference(), record_columns::kind(), record_columns::text("TITLE", "Item"),
                        record_columns::text("SEVERITYNAME", "Severity"), record_columns::text("REPORTER", "Reporter"),
                        record_columns::age()});
    // The value is read only once the column is known to exist and the cell not to be null; an
    // empty QVariant leaves the row its usual background.
    model_->setRowBackground([](const wire::Rows& rows, std::size_t row) -> QVariant {
        const int light = rows.columnIndex("LIGHT");
        if (light < 0 || rows.isNull(row, std::size_t(light)) || rows.integer(row, std::size_t(light)) != kRed)
            return {};
        return QColor(0xf6, 0xc4, 0xc0);
    });
    stgToDoList->setModel(model_);
    left->addWidget(lblToDoCount);
    left->addWidget(stgToDoList, 1);
    layout->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    memToDoComments = ipm_controls::memo(this, QStringLiteral("memToDoComments"), QStringLiteral("Comments"));
    memToDoComments->setReadOnly(true);
    imgToDoPhoto = new PictureBox(this, QStringLiteral("imgToDoPhoto"));
    memToDoResolution = ipm_controls::memo(this, QStringLiteral("memToDoResolution"), QStringLiteral("Resolution"));
    memToDoResolution->setPlaceholderText(QStringLiteral("How it was resolved"));
    right->addWidget(ipm_controls::captioned(QStringLiteral("Comments"), memToDoComments), 1);
    right->addWidget(ipm_controls::captioned(QStringLiteral("Photo"), imgToDoPhoto), 1);
    right->addWidget(ipm_controls::captioned(QStringLiteral("Resolution"), memToDoResolution), 1);
    layout->addLayout(right, 1);

    // This has to come after setModel, which gives the view a new selection model; a connection
    // made to the earlier one would miss the row changes.
    connect(stgToDoList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ToDoTab::stgToDoListSelChanged);
    // acts depends on this text, so an edit has to announce itself just as a change of row does.
    connect(memToDoResolution, &QPlainTextEdit::textChanged, this, &TemplateTab::addCaptionChanged);
    connect(pnlGreenhouseLights, &GreenhouseLights::greenhouseChosen, this, &ToDoTab::greenhouseChosen);
}

QString ToDoTab::addCaption() const {
    return selectedItem() ? QStringLiteral("Resolve To-Do Item") : QStringLiteral("Select To-Do Item");
}

std::optional<qint32> ToDoTab::selectedItem() const {
    const int row = stgToDoList->currentIndex().row();
    // With no current index the row is -1, and that case must end here before the cast to an
    // unsigned index.
    if (row < 0 || row >= model_->rowCount()) return std::nullopt;
    const wire::Rows& rows = *CDS_ToDo.rows();
    return qint32(rows.integer(std::size_t(row), std::size_t(rows.columnIndex("IPMID"))));
}

// Applies the same trimmed test as act, so a text of blanks alone counts as no resolution in both.
bool ToDoTab::acts() const { return selectedItem() && !memToDoResolution->toPlainText().trimmed().isEmpty(); }

// The item and the text are the ones on the screen at the press; the list
// loads again only once the answer is in.
void ToDoTab::act() {
    const std::optional<qint32> item = selectedItem();
    const QString text = memToDoResolution->toPlainText().trimmed();
    if (!item || text.isEmpty()) return;
    // Item 12 with "Sprayed" makes a key; if the call throws without an answer, a second press
    // with 12 and "Sprayed" finds pending_ equal and sends that key again. Changing the text to
    // "Sprayed twice" or selecting item 13 makes a new one.
    if (!pending_ || pending_->item != *item || pending_->text != text)
        pending_ = PendingResolve{*item, text, remote::WriteKey::make()};
    try {
        ExecuteProvider(CDS_Resolve, QStringLiteral("D0056_IPMResolve"),
                        {ProviderParam::Integer(QStringLiteral("IPMID"), *item),
                         ProviderParam::WideString(QStringLiteral("RESOLUTION"), text),
                         ProviderParam::String(QStringLiteral("MODIFIER"), session_.Username)},
                        pending_->key);
    } catch (const RemoteError& error) {
        // Resolved on another tablet, or gone: the list says what is still open.
        if (error.kind() != RemoteError::Kind::Server || (error.status() != 404 && error.status() != 409)) throw;
        // A 404 or 409 is a definite answer, so there is nothing left to repeat and the key goes.
        // Errors rethrown above leave pending_ in place for the next press.
        pending_.reset();
        ShowMessageDialog(QStringLiteral("Not Resolved"), QString::fromStdString(error.what()), false);
        refresh();
        return;
    }
    // The key and the text go before the list loads: should refresh throw, the resolve is already
    // done, and the empty text makes act return on another press.
    pending_.reset();
    memToDoResolution->clear();
    refresh();
}

void ToDoTab::refresh() {
    lblToDoCount->setText(QStringLiteral("Searching..."));
    OpenProvider(CDS_ToDo, QStringLiteral("D0055_IPMOpenItems"), {});
    model_->load(CDS_ToDo);
    // Column 2 is Item, counted from 0 in the order given to setColumns.
    record_columns::stretch(stgToDoList, 2);
    const int count = CDS_ToDo.RecordCount();
    lblToDoCount->setText(count == 1 ? QStringLiteral("1 open item") : QStringLiteral("%1 open items").arg(count));
    memToDoComments->clear();
    imgToDoPhoto->clear();
    // Making the first row current is what brings up its comments and photo, through
    // stgToDoListSelChanged.
    if (count > 0) stgToDoList->selectRow(0);
    emit addCaptionChanged();
    pnlGreenhouseLights->refresh();
}

void ToDoTab::stgToDoListSelChanged() {
    // Cleared ahead of the early returns below, so an item without a photo, or no item, does not
    // keep showing the previous one's.
    memToDoComments->clear();
    imgToDoPhoto->clear();
    emit addCaptionChanged();
    const int row = stgToDoList->currentIndex().row();
    if (row < 0 || row >= CDS_ToDo.RecordCount()) return;
    CDS_ToDo.MoveTo(row);
    memToDoComments->setPlainText(CDS_ToDo.AsWideString("COMMENTS"));
    if (CDS_ToDo.IsNull("PHOTO_ID")) return;
    OpenProvider(CDS_Thumbnail, QStringLiteral("D0022_IPMPhotoThumbnail"),
                 {ProviderParam::Integer(QStringLiteral("PHOTO_ID"), CDS_ToDo.AsInteger("PHOTO_ID"))});
    // A photo number whose thumbnail query returns no row leaves the picture box cleared.
    if (CDS_Thumbnail.IsEmpty()) return;
    imgToDoPhoto->setImage(QImage::fromData(CDS_Thumbnail.AsBytes("PHOTO_TN")));
}
