// The notes tab: a year of dated notes about the worker; only a note's
// author may delete it.
#include "modules/labour/labour_screen.h"

#include "app/session.h"
#include "app/ui_helpers.h"
#include "modules/busy_caption.h"
#include "modules/labour/labour_columns.h"
#include "modules/labour/labour_providers.h"
#include "modules/module_services.h"
#include "modules/row_grid.h"
#include "remote/providers.h"

#include <QDateEdit>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>

namespace {

// Spaces around the name and letter case don't count: " Smith" and "SMITH " are the same user.
bool sameUser(const QString& a, const QString& b) { return a.trimmed().toUpper() == b.trimmed().toUpper(); }

}  // namespace

// Runs for the tab and again after a note is added or deleted. The row set is closed first and
// reopened only for a valid worker, so without one the grid is loaded from a closed set and no
// earlier worker's notes remain.
void Tfrm190::TabWorkerNotesClick() {
    const std::int64_t start = beginTabLoad();
    CDS_WorkerNotes->Close();
    const bool valid = validWorkerSelected();
    GridPanelLayout2->setVisible(valid);
    Memo2->clear();
    if (valid) {
        OpenProvider(*CDS_WorkerNotes, labour_providers::WorkerNotes,
                     labour_providers::workerNotesParams(selectedWorker()));
    }
    {
        // Loading and selecting would each report a selection change in the middle of the rebuild;
        // the block ends with this scope.
        const QSignalBlocker quiet(stgWorkerNotes->selectionModel());
        notesModel_.load(*CDS_WorkerNotes);
        // The column widths are applied only when there are rows and at least three columns;
        // otherwise the header stays hidden.
        if (CDS_WorkerNotes->Active() && gridRowCount(stgWorkerNotes) > 0 && notesModel_.columnCount() >= 3) {
            applyColumnTable(stgWorkerNotes, labour_columns::notes());
            selectGridRow(stgWorkerNotes, 0);
        } else {
            hideGridHeader(stgWorkerNotes);
        }
    }
    // The selection signals were blocked above, so the note text and the delete button are brought
    // up to date by a direct call.
    stgWorkerNotesSelChanged();
    FitGridColumn(stgWorkerNotes, labour_columns::kNoteAuthor);
    TabRawPunchesDblClick();
    showTabCount(QStringLiteral("Past Year: "), gridRowCount(stgWorkerNotes), QStringLiteral(" note found"),
                 QStringLiteral(" notes found"), start);
}

void Tfrm190::stgWorkerNotesSelChanged() {
    // The fields below are read from the row set's current row, so that has to follow the grid's
    // selection first.
    moveToSelectedRow(*CDS_WorkerNotes, stgWorkerNotes);
    const bool noteShown = CDS_WorkerNotes->Active() && selectedGridRow(stgWorkerNotes) >= 0;
    Memo2->setPlainText(noteShown ? CDS_WorkerNotes->AsWideString("COMMENT") : QString());
    btnDeleteNote->setEnabled(noteShown &&
                              sameUser(CDS_WorkerNotes->AsString("MODIFIER"), services_.session().Username));
}

void Tfrm190::btnAddNoteClick() {
    if (!validWorkerSelected()) return;  // the entry is hidden without a worker
    const BusyCaption busy(btnAddNote, QStringLiteral("Wait"));
    ExecuteProvider(*CDS_Commands, labour_providers::AddWorkerNote,
                    labour_providers::addNoteParams(selectedWorker(), Memo1->toPlainText(), DateEdit1->date(),
                                                    services_.session().Username));
    TabWorkerNotesClick();
    // Comes last so that an exception from the write or the reload leaves the typed text in place.
    Memo1->clear();
}

void Tfrm190::btnDeleteNoteClick() {
    // Lines the row set up with the selected row and works out the author rule again, so the check
    // and the parameters below concern the same note.
    stgWorkerNotesSelChanged();
    if (!btnDeleteNote->isEnabled()) return;  // someone else's note, or none
    const BusyCaption busy(btnDeleteNote, QStringLiteral("Wait"));
    const RowSet& note = *CDS_WorkerNotes;
    // The parameters are taken from the open row here, before the reload closes the row set.
    ExecuteProvider(*CDS_Commands, labour_providers::DelWorkerNote,
                    labour_providers::deleteNoteParams(note.AsInteger("EMPLOYEE"), note.AsDateTime("NOTEDATE").date(),
                                                       note.AsDateTime("MODIFIED"), note.AsString("MODIFIER")));
    TabWorkerNotesClick();
}
