// The base of the Mapping, Maintenance and Application templates
// (Template04 to Template06): the template's own fields in the upper area,
// and comments, resolution and a photo along the bottom. Each stores one
// record of its kind at the location.
#pragma once

#include "modules/ipm/ipm_providers.h"
#include "modules/ipm/lookup_rows.h"
#include "modules/ipm/template_tab.h"

#include <vector>

class PictureBox;
class QFormLayout;
class QPlainTextEdit;
class QVBoxLayout;

class NotesTab : public TemplateTab {
    Q_OBJECT
public:
    // `number` 4, 5 or 6: the tab's name, its memos' and its picture box's,
    // and the template kind its records are stored with.
    NotesTab(int number, const QString& addCaption, const QString& description, QWidget* parent = nullptr);

    QString addCaption() const override { return addCaption_; }
    PictureBox* pictureBox() const override { return photo_; }
    bool stores() const override { return true; }
    RecordSave takeSave(const RecordContext& context) override;
    void startOver() override;
    // The template's pick lists from the lookups; a value chosen before stays.
    virtual void reload(const std::vector<LookupRow>& rows) { static_cast<void>(rows); }

protected:
    QFormLayout* fields() const { return fields_; }
    // The room to the right of the fields.
    QVBoxLayout* beside() const { return beside_; }
    // Refused with a message when a field the record needs is empty.
    virtual void fillFields(ipm_providers::RecordParams& params) const = 0;
    virtual void emptyFields() = 0;

private:
    int number_;
    QString addCaption_;
    QString description_;
    QFormLayout* fields_ = nullptr;
    QVBoxLayout* beside_ = nullptr;
    QPlainTextEdit* comments_ = nullptr;
    QPlainTextEdit* resolution_ = nullptr;
    PictureBox* photo_ = nullptr;
};
