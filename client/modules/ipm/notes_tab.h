// The Mapping, Maintenance and Application templates (Template04 to
// Template06): comments, resolution and a photo below an open area.
#pragma once

#include "modules/ipm/template_tab.h"

class PictureBox;
class QPlainTextEdit;

class NotesTab : public TemplateTab {
    Q_OBJECT
public:
    // `number` 4, 5 or 6: the tab's name, its memos' and its picture box's.
    NotesTab(int number, const QString& addCaption, QWidget* parent = nullptr);

    QString addCaption() const override { return addCaption_; }
    PictureBox* pictureBox() const override { return photo_; }

private:
    QString addCaption_;
    QPlainTextEdit* comments_ = nullptr;
    QPlainTextEdit* resolution_ = nullptr;
    PictureBox* photo_ = nullptr;
};
