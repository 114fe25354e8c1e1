#include "modules/ipm/todo_tab.h"

#include "modules/ipm/ipm_controls.h"
#include "modules/ipm/picture_box.h"
#include "modules/ipm/record_columns.h"

#include "remote/providers.h"
#include "remote/row_set_model.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QVBoxLayout>

ToDoTab::ToDoTab(RemoteConnection& connection) : CDS_ToDo(connection), CDS_Thumbnail(connection) {
    setObjectName(QStringLiteral("Template00"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* left = new QVBoxLayout;
    lblToDoCount = new QLabel(this);
    lblToDoCount->setObjectName(QStringLiteral("lblToDoCount"));
    stgToDoList = record_columns::grid(this, QStringLiteral("stgToDoList"), QStringLiteral("Open IPM issues"));
    model_ = new RowSetModel(this);
    model_->setColumns({record_columns::reference(), record_columns::text("GREENHOUSENAME", "Greenhouse"),
                        record_columns::text("PHASENAME", "Phase"), record_columns::text("TYPENAME", "Type"),
                        record_columns::text("SEVERITYNAME", "Severity"), record_columns::text("REPORTER", "Reporter"),
                        record_columns::age()});
    stgToDoList->setModel(model_);
    left->addWidget(lblToDoCount);
    left->addWidget(stgToDoList, 1);
    layout->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    memToDoComments = ipm_controls::memo(this, QStringLiteral("memToDoComments"), QStringLiteral("Comments"));
    memToDoComments->setReadOnly(true);
    imgToDoPhoto = new PictureBox(this, QStringLiteral("imgToDoPhoto"));
    right->addWidget(ipm_controls::captioned(QStringLiteral("Comments"), memToDoComments), 1);
    right->addWidget(ipm_controls::captioned(QStringLiteral("Photo"), imgToDoPhoto), 1);
    layout->addLayout(right, 1);

    connect(stgToDoList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ToDoTab::stgToDoListSelChanged);
}

void ToDoTab::refresh() {
    lblToDoCount->setText(QStringLiteral("Searching..."));
    OpenProvider(CDS_ToDo, QStringLiteral("D0021_IPMToDoList"),
                 {ProviderParam::Date(QStringLiteral("SINCE1"), QDate::currentDate().addDays(-kDays))});
    model_->load(CDS_ToDo);
    record_columns::stretch(stgToDoList, 1);
    const int count = CDS_ToDo.RecordCount();
    lblToDoCount->setText(count == 1 ? QStringLiteral("1 open issue") : QStringLiteral("%1 open issues").arg(count));
    memToDoComments->clear();
    imgToDoPhoto->clear();
    if (count > 0) stgToDoList->selectRow(0);
}

void ToDoTab::stgToDoListSelChanged() {
    memToDoComments->clear();
    imgToDoPhoto->clear();
    const int row = stgToDoList->currentIndex().row();
    if (row < 0 || row >= CDS_ToDo.RecordCount()) return;
    CDS_ToDo.MoveTo(row);
    memToDoComments->setPlainText(CDS_ToDo.AsWideString("COMMENTS"));
    if (CDS_ToDo.IsNull("PHOTO_ID")) return;
    OpenProvider(CDS_Thumbnail, QStringLiteral("D0022_IPMPhotoThumbnail"),
                 {ProviderParam::Integer(QStringLiteral("PHOTO_ID"), CDS_ToDo.AsInteger("PHOTO_ID"))});
    if (CDS_Thumbnail.IsEmpty()) return;
    imgToDoPhoto->setImage(QImage::fromData(CDS_Thumbnail.AsBytes("PHOTO_TN")));
}
