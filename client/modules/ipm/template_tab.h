// One tab of the IPM screen: its own controls and what the command bar does
// on it. The screen composes the tabs; a tab touches its controls and reads
// the shared location.
#pragma once

#include "modules/ipm/record_save.h"

#include <QString>
#include <QWidget>

class PictureBox;
struct RecordContext;

class TemplateTab : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // What the add button says on this tab.
    virtual QString addCaption() const = 0;
    virtual QString resetCaption() const { return QStringLiteral("Reset"); }
    // The box the camera's photo goes into; none where the tab takes none.
    virtual PictureBox* pictureBox() const { return nullptr; }
    // Whether the add button stores a record here.
    virtual bool stores() const { return false; }
    // Whether the add button takes a press here now.
    virtual bool acts() const { return stores(); }
    // A press on a tab that stores no record: the tab's own write, and the
    // refresh after it.
    virtual void act() {}
    // What a press of Add stores, taken from the controls now. Refused with
    // a message when the tab cannot be saved as it stands.
    virtual RecordSave takeSave(const RecordContext& context);
    // The save of this tab has been stored in full.
    virtual void saved() {}
    // Reset on this tab, or a save of it finished: the template empties for
    // the next record. Tabs whose lists reload on Reset empty there.
    virtual void startOver() {}
    // The tab became the current one, or Reset ran on it: what it shows
    // from the server loads again.
    virtual void refresh() {}

signals:
    void addCaptionChanged();
};
