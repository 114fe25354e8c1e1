/*
 * Builds the form that several templates share and turns it into a record to save. The derived tab
 * adds its rows to fields() and supplies fillFields and emptyFields, which takeSave and startOver
 * call at the right moment. The constructor creates the layouts before a derived constructor body
 * runs, so that body can add rows at once.
 */
#include "modules/ipm/notes_tab.h"

#include "modules/ipm/ipm_controls.h"
#include "modules/ipm/picture_box.h"
#include "modules/ipm/record_context.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace ipm_controls;

NotesTab::NotesTab(int number, const QString& addCaption, const QString& description, QWidget* parent)
    : TemplateTab(parent), number_(number), addCaption_(addCaption), description_(description) {
    setObjectName(QStringLiteral("Template0%1").arg(number));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    fields_ = new QFormLayout;
    fields_->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fields_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    fields_->setVerticalSpacing(8);
    auto* upper = new QHBoxLayout;
    beside_ = new QVBoxLayout;
    upper->addLayout(fields_, 2);
    upper->addLayout(beside_, 1);
    layout->addLayout(upper);
    layout->addStretch(1);
    auto* bottom = new QWidget(this);
    bottom->setFixedHeight(283);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    // Two memos per template keep the names apart: number 5 gives Memo5 and Memo6, number 6 gives
    // Memo7 and Memo8.
    const int first = number * 2 - 5;  // Mapping: Memo3 and Memo4
    comments_ = memo(bottom, QStringLiteral("Memo%1").arg(first), QStringLiteral("Comments"));
    resolution_ = memo(bottom, QStringLiteral("Memo%1").arg(first + 1), QStringLiteral("Resolution"));
    photo_ = new PictureBox(bottom, QStringLiteral("T%1Image").arg(number));
    row->addWidget(captioned(QStringLiteral("Comments"), comments_), 1);
    row->addWidget(captioned(QStringLiteral("Resolution"), resolution_), 1);
    row->addWidget(captioned(QStringLiteral("Photo"), photo_), 1);
    layout->addWidget(bottom);
}

RecordSave NotesTab::takeSave(const RecordContext& context) {
    context.requirePlace(false);
    RecordSave save = context.newSave();
    save.records.push_back({.description = description_, .templateKind = number_});
    // This reference points into the vector, so no further record may be added to save.records
    // while it is in use.
    ipm_providers::RecordParams& params = save.records.back().params;
    context.fillCommon(params, comments_->toPlainText(), resolution_->toPlainText());
    fillFields(params);
    if (photo_->photoFlag() > 0) save.photo = RecordSave::Photo::of(photo_->image());
    return save;
}

// The photo is not touched here; comments, resolution and the derived tab's own fields are what
// this resets.
void NotesTab::startOver() {
    comments_->clear();
    resolution_->clear();
    emptyFields();
}
