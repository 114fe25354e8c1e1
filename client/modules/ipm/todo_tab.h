// The To-Do List tab: open IPM issues of the last 60 days from every user,
// newest first; a selected issue shows its comments and photo thumbnail.
#pragma once

#include "modules/ipm/template_tab.h"

#include "remote/row_set.h"

class PictureBox;
class QLabel;
class QPlainTextEdit;
class QTableView;
class RemoteConnection;
class RowSetModel;

class ToDoTab : public TemplateTab {
    Q_OBJECT
public:
    static constexpr int kDays = 60;

    explicit ToDoTab(RemoteConnection& connection);

    QString addCaption() const override { return QStringLiteral("Select To-Do Item"); }
    QString resetCaption() const override { return QStringLiteral("Refresh"); }
    void refresh() override;
    void stgToDoListSelChanged();

private:
    QTableView* stgToDoList = nullptr;
    QLabel* lblToDoCount = nullptr;
    QPlainTextEdit* memToDoComments = nullptr;
    PictureBox* imgToDoPhoto = nullptr;

    RowSet CDS_ToDo;
    RowSet CDS_Thumbnail;
    RowSetModel* model_ = nullptr;
};
