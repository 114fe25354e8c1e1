#include "modules/ipm/notes_tab.h"

#include "modules/ipm/ipm_controls.h"
#include "modules/ipm/picture_box.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace ipm_controls;

NotesTab::NotesTab(int number, const QString& addCaption, QWidget* parent)
    : TemplateTab(parent), addCaption_(addCaption) {
    setObjectName(QStringLiteral("Template0%1").arg(number));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addStretch(1);
    auto* bottom = new QWidget(this);
    bottom->setFixedHeight(283);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    const int first = number * 2 - 5;  // Mapping: Memo3 and Memo4
    comments_ = memo(bottom, QStringLiteral("Memo%1").arg(first), QStringLiteral("Comments"));
    resolution_ = memo(bottom, QStringLiteral("Memo%1").arg(first + 1), QStringLiteral("Resolution"));
    photo_ = new PictureBox(bottom, QStringLiteral("T%1Image").arg(number));
    row->addWidget(captioned(QStringLiteral("Comments"), comments_), 1);
    row->addWidget(captioned(QStringLiteral("Resolution"), resolution_), 1);
    row->addWidget(captioned(QStringLiteral("Photo"), photo_), 1);
    layout->addWidget(bottom);
}
