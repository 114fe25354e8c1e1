// The To-Do List tab: the open items of every user, however old, newest
// first, with their age; a reading that crossed its red level is an item of
// its own and shows red. A selected item shows its comments and photo and
// can be resolved with a resolution text: the add button resolves it. Above
// the list, a traffic light per greenhouse.
#pragma once

#include "modules/ipm/template_tab.h"

#include "remote/row_set.h"
#include "remote/write_key.h"

#include <optional>

class GreenhouseLights;
class PictureBox;
class QLabel;
class QPlainTextEdit;
class QTableView;
class RemoteConnection;
class RowSetModel;
struct Session;

class ToDoTab : public TemplateTab {
    Q_OBJECT
public:
    ToDoTab(RemoteConnection& connection, const Session& session);

    QString addCaption() const override;
    QString resetCaption() const override { return QStringLiteral("Refresh"); }
    bool acts() const override;
    void act() override;
    void refresh() override;
    void stgToDoListSelChanged();

signals:
    // A tap on a greenhouse's light.
    void greenhouseChosen(int greenhouse, const QString& name);

private:
    // The item and text of a resolve whose answer never came: pressed again
    // with both unchanged it keeps its key, so the server resolves it once.
    struct PendingResolve {
        qint32 item = 0;
        QString text;
        remote::WriteKey key;
    };
    std::optional<qint32> selectedItem() const;

    GreenhouseLights* pnlGreenhouseLights = nullptr;
    QTableView* stgToDoList = nullptr;
    QLabel* lblToDoCount = nullptr;
    QPlainTextEdit* memToDoComments = nullptr;
    QPlainTextEdit* memToDoResolution = nullptr;
    PictureBox* imgToDoPhoto = nullptr;

    RowSet CDS_ToDo;
    RowSet CDS_Thumbnail;
    RowSet CDS_Resolve;
    RowSetModel* model_ = nullptr;
    const Session& session_;
    std::optional<PendingResolve> pending_;
};
