// The "Notes" tab: the chosen worker's dated notes of the past year, the text
// of the one chosen, adding a note, and deleting one (its author only, after
// a question).
#pragma once

#include "modules/one_tap.h"
#include "modules/repeatable_write.h"
#include "remote/row_set.h"
#include "remote/row_set_model.h"

#include <QWidget>

class QDateEdit;
class QFrame;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class ModuleServices;

namespace labour {

class LabourSelection;
class TabStatus;

// The notes column holds 500 characters: the longest start of `text` within
// that, cut between whole characters (an emoji or an accented letter stays whole).
QString noteWithinLimit(const QString& text);
// The note's first words for the question before it is deleted.
QString noteOpening(const QString& text);

class NotesTab : public QWidget {
    Q_OBJECT
public:
    NotesTab(ModuleServices& services, LabourSelection& selection, TabStatus& status);
    ~NotesTab() override;

    void TabWorkerNotesClick();
    void stgWorkerNotesSelChanged();
    void btnAddNoteClick();
    void btnDeleteNoteClick();
    void Memo1Change();
    void fitColumns();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* stgWorkerNotes = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QFrame* GridPanelLayout2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QDateEdit* DateEdit1 = nullptr;
    QPushButton* btnAddNote = nullptr;
    QPushButton* btnDeleteNote = nullptr;

    RowSet CDS_WorkerNotes;
    RowSet CDS_Commands;

    void buildControls();
    bool onNote() const;

    ModuleServices& services_;
    LabourSelection& selection_;
    TabStatus& status_;
    RowSetModel notesModel_;
    OneTap addTap_;
    OneTap deleteTap_;
    RepeatableWrite addWrite_;
    RepeatableWrite deleteWrite_;
};

}  // namespace labour
