/*
 * Shows the recorded changes of one punch in a window over its parent. The constructor builds the
 * widgets once; each showFor then drops the earlier rows, reads the new ones, sizes the window,
 * opens it and shares out the column widths. One dialog can therefore serve one punch after
 * another.
 */
#include "modules/labour/punch_history_dialog.h"

#include "modules/labour/labour_columns.h"
#include "modules/labour/labour_controls.h"
#include "modules/labour/labour_providers.h"
#include "modules/row_grid.h"
#include "remote/providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace labour {

// CustomizeWindowHint switches off the default title bar buttons, and only the title is asked for
// again, so there is no close box beside the title.
PunchHistoryDialog::PunchHistoryDialog(RemoteConnection& connection, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), CDS_PunchHistory(connection) {
    setObjectName(QStringLiteral("frmPunchHistory"));
    setWindowTitle(QStringLiteral("Punch History"));
    setWindowModality(Qt::WindowModal);
    useLightPage(this);
    // setStyleSheet replaces the whole sheet, so the rule is added to the text already set on the
    // dialog.
    setStyleSheet(styleSheet() + QStringLiteral(" QDialog { background: #f4f7f4; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2 * kPadding, 2 * kPadding, 2 * kPadding, 2 * kPadding);
    lblPunchHistory = named(new QLabel(this), "lblPunchHistory");
    lblPunchHistory->setWordWrap(true);
    layout->addWidget(lblPunchHistory);
    stgPunchHistory = named(new QTableView(this), "stgPunchHistory");
    stgPunchHistory->setAccessibleName(QStringLiteral("Punch history"));
    setUpRowGrid(stgPunchHistory, &historyModel_, labour_columns::punchHistory());
    labour_columns::setUpLabourGrid(stgPunchHistory);
    layout->addWidget(stgPunchHistory, 1);
    auto* buttons = new QHBoxLayout;
    btnCloseHistory = tallButton(this, "btnCloseHistory", QStringLiteral("Close"), "btnDarkGreyStyle1");
    btnCloseHistory->setMinimumWidth(120);
    buttons->addStretch(1);
    buttons->addWidget(btnCloseHistory);
    layout->addLayout(buttons);
    connect(btnCloseHistory, &QPushButton::clicked, this, &QDialog::accept);
}

void PunchHistoryDialog::showFor(int workId, const QString& punch) {
    CDS_PunchHistory.Close();
    // Emptied before the read, so the rows of the previous punch are gone even if the read does
    // not finish.
    historyModel_.clear();
    OpenProvider(CDS_PunchHistory, labour_providers::PunchHistory, labour_providers::punchHistoryParams(workId));
    historyModel_.load(CDS_PunchHistory);
    const int changes = gridRowCount(stgPunchHistory);
    if (changes > 0)
        applyColumnTable(stgPunchHistory, labour_columns::punchHistory());
    else
        hideGridHeader(stgPunchHistory);
    lblPunchHistory->setText(changes > 0 ? punch : punch + QStringLiteral(": no change of this punch is on record."));
    // Takes nine tenths of the width and six tenths of the height of the parent's window: 1000 by
    // 800 gives 900 by 480. The move comes after the resize because rect() must already have the
    // new size to centre it. Without a parent the dialog keeps its own size and place.
    if (QWidget* screen = parentWidget() ? parentWidget()->window() : nullptr) {
        resize(screen->width() * 9 / 10, screen->height() * 6 / 10);
        move(screen->mapToGlobal(screen->rect().center()) - rect().center());
    }
    open();
    // Shared out after open(), when the layout has given the grid its width; resizeEvent repeats
    // it for later changes.
    labour_columns::shareWidth(stgPunchHistory, labour_columns::punchHistory(), labour_columns::kHistoryComment);
}

void PunchHistoryDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    labour_columns::shareWidth(stgPunchHistory, labour_columns::punchHistory(), labour_columns::kHistoryComment);
}

}  // namespace labour
