/*
 * Lists a worker's notes, shows the chosen one in full, and adds or deletes notes.
 * TabWorkerNotesClick fills the grid, and stgWorkerNotesSelChanged then moves the row set to the
 * selected row, shows its text and decides whether it may be deleted. The grid's row number serves
 * as the record's position, so both must keep the same order. The two write handlers take their
 * parameters and the selection's revision before the tap, and reload afterwards only if that
 * revision still holds.
 */
#include "modules/labour/notes_tab.h"

#include "app/message_dialog.h"
#include "app/session.h"
#include "app/ui_helpers.h"
#include "modules/busy_caption.h"
#include "modules/labour/labour_columns.h"
#include "modules/labour/labour_controls.h"
#include "modules/labour/labour_providers.h"
#include "modules/labour/labour_selection.h"
#include "modules/labour/tab_status.h"
#include "modules/module_services.h"
#include "modules/row_grid.h"
#include "remote/providers.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace labour {
namespace {

constexpr int kLongestNote = 500;
constexpr int kOpeningLength = 40;

// Outer spaces and case do not count: "ab " and "AB" are the same user.
bool sameUser(const QString& a, const QString& b) { return a.trimmed().toUpper() == b.trimmed().toUpper(); }

// Characters as the server counts them: code points.
qsizetype characters(QStringView text) {
    // QString holds UTF-16, where an emoji can take two units. Skipping the low surrogate counts
    // such a pair once, while size() would count it twice.
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text[i].isLowSurrogate()) ++count;
    return count;
}

}  // namespace

QString noteWithinLimit(const QString& text) {
    if (characters(text) <= kLongestNote) return text;
    // Cutting at grapheme boundaries keeps a letter and its combining accent together. With 499
    // plain letters and then such a pair there are 501 code points, and the cut falls at 499, not
    // 500.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype cut = 0;
    // toNextBoundary gives -1 past the end, which ends the loop.
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        if (characters(QStringView(text).left(at)) > kLongestNote) break;
        cut = at;
    }
    return text.left(cut);
}

QString noteOpening(const QString& text) {
    // Line breaks and runs of spaces become single spaces, so the opening fits on one line of the
    // question.
    const QString flat = text.simplified();
    if (flat.size() <= kOpeningLength) return flat;
    // The search starts at index 40 itself, so a word that ends exactly at 40 characters is kept
    // whole. A first word longer than that has no space to cut at and is cut at 40.
    qsizetype cut = flat.lastIndexOf(QLatin1Char(' '), kOpeningLength);
    if (cut <= 0) cut = kOpeningLength;
    // A cut in the middle of a surrogate pair would leave half a character, so the first half is
    // dropped as well.
    if (flat[cut - 1].isHighSurrogate()) --cut;
    return flat.left(cut) + QStringLiteral("...");
}

NotesTab::NotesTab(ModuleServices& services, LabourSelection& selection, TabStatus& status)
    : CDS_WorkerNotes(services.connection()),
      CDS_Commands(services.connection()),
      services_(services),
      selection_(selection),
      status_(status) {
    setObjectName(QStringLiteral("TabWorkerNotes"));
    // Must come before the connections: they need the widgets, and the grid has a selection model
    // only once its model is set.
    buildControls();
    addTap_.attach(btnAddNote);
    deleteTap_.attach(btnDeleteNote);
    connect(stgWorkerNotes->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &NotesTab::stgWorkerNotesSelChanged);
    connect(btnAddNote, &QPushButton::clicked, this, &NotesTab::btnAddNoteClick);
    connect(btnDeleteNote, &QPushButton::clicked, this, &NotesTab::btnDeleteNoteClick);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &NotesTab::Memo1Change);
    stgWorkerNotes->installEventFilter(this);
}

NotesTab::~NotesTab() = default;

void NotesTab::buildControls() {
    useLightPage(this);
    auto* tab = new QVBoxLayout(this);
    tab->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    auto* notes = new QHBoxLayout;
    stgWorkerNotes = named(new QTableView(this), "stgWorkerNotes");
    stgWorkerNotes->setFixedWidth(225);
    stgWorkerNotes->setAccessibleName(QStringLiteral("Notes"));
    setUpRowGrid(stgWorkerNotes, &notesModel_, labour_columns::notes());
    labour_columns::setUpLabourGrid(stgWorkerNotes);
    Memo2 = named(new QPlainTextEdit(this), "Memo2");
    Memo2->setReadOnly(true);
    Memo2->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo2->setAccessibleName(QStringLiteral("Note text"));
    // Tab moves the focus on instead of being taken by the text box, so the keyboard can leave it.
    Memo2->setTabChangesFocus(true);
    notes->addWidget(stgWorkerNotes);
    notes->addWidget(Memo2, 1);
    tab->addLayout(notes, 1);

    GridPanelLayout2 = plainPanel(this, "GridPanelLayout2");
    GridPanelLayout2->setFixedHeight(145);
    auto* entry = new QGridLayout(GridPanelLayout2);
    entry->setContentsMargins(0, 0, 0, 0);
    entry->setSpacing(kPadding);
    Memo1 = named(new QPlainTextEdit(GridPanelLayout2), "Memo1");
    Memo1->setAccessibleName(QStringLiteral("New note"));
    Memo1->setPlaceholderText(QStringLiteral("New note"));
    Memo1->setTabChangesFocus(true);
    DateEdit1 = named(new QDateEdit(QDate::currentDate(), GridPanelLayout2), "DateEdit1");
    DateEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateEdit1->setCalendarPopup(true);
    DateEdit1->calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    DateEdit1->setAccessibleName(QStringLiteral("Note date"));
    btnAddNote = tallButton(GridPanelLayout2, "btnAddNote", QStringLiteral("Add Note"), "btnGreenStyle1");
    btnDeleteNote = tallButton(GridPanelLayout2, "btnDeleteNote", QStringLiteral("Delete Note"), "btnRedStyle1");
    entry->addWidget(Memo1, 0, 0, 3, 1);
    entry->addWidget(DateEdit1, 0, 1);
    entry->addWidget(btnAddNote, 1, 1);
    entry->addWidget(btnDeleteNote, 2, 1);
    entry->setColumnStretch(0, 1);
    entry->setColumnMinimumWidth(1, 150);
    tab->addWidget(GridPanelLayout2);
}

bool NotesTab::eventFilter(QObject* watched, QEvent* event) {
    // The column is fitted to the grid's width, so it has to be fitted again whenever the grid is
    // resized.
    if (event->type() == QEvent::Resize && watched == stgWorkerNotes) fitColumns();
    return QWidget::eventFilter(watched, event);
}

void NotesTab::fitColumns() { FitGridColumn(stgWorkerNotes, labour_columns::kNoteAuthor); }

void NotesTab::TabWorkerNotesClick() {
    // Read before begin(), because another worker or date can be chosen while that call runs.
    const std::uint64_t asked = selection_.revision();
    const std::int64_t start = status_.begin();
    if (!selection_.isCurrent(asked)) return;  // a later choice loads instead
    // Closed before the worker is checked: without a valid worker it is not opened again, and the
    // previous worker's notes do not stay behind.
    CDS_WorkerNotes.Close();
    const bool valid = selection_.validWorker();
    GridPanelLayout2->setVisible(valid);
    Memo2->clear();
    if (valid) {
        OpenProvider(CDS_WorkerNotes, labour_providers::WorkerNotes,
                     labour_providers::workerNotesParams(selection_.worker().employee));
    }
    {
        // Loading and selecting the first row would otherwise call stgWorkerNotesSelChanged
        // halfway through. It is called once below instead, which also covers an empty list, where
        // no row gets selected.
        const QSignalBlocker quiet(stgWorkerNotes->selectionModel());
        notesModel_.load(CDS_WorkerNotes);
        if (CDS_WorkerNotes.Active() && gridRowCount(stgWorkerNotes) > 0) {
            applyColumnTable(stgWorkerNotes, labour_columns::notes());
            selectGridRow(stgWorkerNotes, 0);
        } else {
            hideGridHeader(stgWorkerNotes);
        }
    }
    stgWorkerNotesSelChanged();
    fitColumns();
    status_.showCount(QStringLiteral("Past Year: "), gridRowCount(stgWorkerNotes), QStringLiteral(" note found"),
                      QStringLiteral(" notes found"), start);
}

bool NotesTab::onNote() const {
    const int row = selectedGridRow(stgWorkerNotes);
    // The selected row is checked against the record count before it is used as a position in the
    // row set.
    return CDS_WorkerNotes.Active() && row >= 0 && row < CDS_WorkerNotes.RecordCount();
}

void NotesTab::stgWorkerNotesSelChanged() {
    const bool shown = onNote();
    if (shown) CDS_WorkerNotes.MoveTo(selectedGridRow(stgWorkerNotes));
    Memo2->setPlainText(shown ? CDS_WorkerNotes.AsWideString("COMMENT") : QString());
    // Deleting is allowed only when the user's name matches the note's MODIFIER; with no note
    // shown it is refused before that field is read.
    deleteTap_.allow(shown && sameUser(CDS_WorkerNotes.AsString("MODIFIER"), services_.session().Username));
}

void NotesTab::Memo1Change() {
    const QString text = Memo1->toPlainText();
    const QString kept = noteWithinLimit(text);
    // noteWithinLimit only ever shortens, so an equal size means nothing was cut and the cursor
    // can stay where it is.
    if (kept.size() == text.size()) return;
    // setPlainText would signal textChanged and call this method again. It also puts the cursor at
    // the start, hence the move to the end.
    const QSignalBlocker quiet(Memo1);
    Memo1->setPlainText(kept);
    Memo1->moveCursor(QTextCursor::End);
}

void NotesTab::btnAddNoteClick() {
    if (!selection_.validWorker()) return;  // the entry is hidden without a worker
    // The text, date and employee are taken at the click, so a choice made while the write runs
    // cannot change what is written.
    const labour_providers::Params params = labour_providers::addNoteParams(
        selection_.worker().employee, Memo1->toPlainText(), DateEdit1->date(), services_.session().Username);
    const std::uint64_t asked = selection_.revision();
    addTap_.tap([&] {
        const BusyCaption busy(btnAddNote, QStringLiteral("Wait"));
        addWrite_.execute(CDS_Commands, labour_providers::AddWorkerNote, params);
        // Cleared only after the write returns; an exception from it would leave the typed text in
        // place.
        Memo1->clear();
        if (selection_.isCurrent(asked)) TabWorkerNotesClick();
    });
}

void NotesTab::btnDeleteNoteClick() {
    // Puts the row set back on the selected row and renews the permission, since the fields below
    // are read from the current record.
    stgWorkerNotesSelChanged();
    if (!deleteTap_.allowed()) return;  // someone else's note, or none
    const RowSet& note = CDS_WorkerNotes;
    // Copied before the question is asked: the row set may be moved or reloaded while the dialog
    // is open, and the note deleted must be the one the question names.
    const labour_providers::Params params =
        labour_providers::deleteNoteParams(note.AsInteger("EMPLOYEE"), note.AsDateTime("NOTEDATE").date(),
                                           note.AsDateTime("MODIFIED"), note.AsString("MODIFIER"));
    const QString question =
        QStringLiteral("Delete the note of %1, \"%2\"?")
            .arg(QLocale().toString(note.AsDateTime("NOTEDATE").date(), QStringLiteral("yyyy-MM-dd")),
                 noteOpening(note.AsWideString("COMMENT")));
    const std::uint64_t asked = selection_.revision();
    deleteTap_.tap([&] {
        // The question is part of the tap, so any answer but Ok ends it with nothing written.
        if (ShowMessageDialog(QStringLiteral("Delete Note"), question) != ModalResult::Ok) return;
        const BusyCaption busy(btnDeleteNote, QStringLiteral("Wait"));
        deleteWrite_.execute(CDS_Commands, labour_providers::DelWorkerNote, params);
        if (selection_.isCurrent(asked)) TabWorkerNotesClick();
    });
}

}  // namespace labour
