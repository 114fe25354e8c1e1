// The header above the tabs: the chosen worker's photo and his detail on the
// chosen date, the enlarged photo over the screen, and "Reload Photo".
#pragma once

#include "modules/labour/worker_photos.h"
#include "remote/row_set.h"

#include <QFrame>

class QLabel;
class QPushButton;
class ModuleServices;

namespace labour {

class LabourSelection;

class WorkerHeader : public QFrame {
    Q_OBJECT
public:
    // The enlarged photo covers `screen`; "Reload Photo" sits where the screen puts it.
    WorkerHeader(ModuleServices& services, LabourSelection& selection, QWidget* screen, QWidget* parent);
    ~WorkerHeader() override;

    QPushButton* reloadPhotoButton() const { return ReloadPhoto; }

    // Shows the selection's worker: his detail of the chosen date, or nothing.
    void TabRawPunchesDblClick();
    void WorkerPhotoClick();
    void Image1Click();
    void ReloadPhotoClick();
    // The overlay follows the screen's size.
    void placeOverlay();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* WorkerPhoto = nullptr;
    QLabel* WorkerPhotoDefault = nullptr;
    QLabel* NameTitle = nullptr;
    QLabel* TeamTitle = nullptr;
    QLabel* ShiftTitle = nullptr;
    QLabel* FirstTitle = nullptr;
    QLabel* LastTitle = nullptr;
    QLabel* DefaultTitle = nullptr;
    QLabel* HistoryTitle = nullptr;
    QLabel* WorkerName = nullptr;
    QLabel* WorkerTeam = nullptr;
    QLabel* WorkerShift = nullptr;
    QLabel* WorkerFirst = nullptr;
    QLabel* WorkerLast = nullptr;
    QLabel* WorkerDefault = nullptr;
    QLabel* WorkerHistory = nullptr;
    QPushButton* ReloadPhoto = nullptr;
    QLabel* Image1 = nullptr;

    RowSet CDS_WorkerPhotos;
    WorkerPhotoCache WorkerPhotos;

    void buildControls(QWidget* screen);
    void fillDetail();
    void clearDetail();
    void fetchPhoto(int employee);
    void showPhoto(int employee);

    ModuleServices& services_;
    LabourSelection& selection_;
    QWidget* screen_;
    int shownEmployee_ = 0;
};

}  // namespace labour
