// Photos: the camera watch, Clear Photo, the preview, and storing a photo
// with its links during a save.
#include "modules/ipm/camera_folder.h"
#include "modules/ipm/ipm_providers.h"
#include "modules/ipm/ipm_screen.h"
#include "modules/ipm/photo_encoding.h"
#include "modules/ipm/picture_box.h"

#include "app/session.h"
#include "app/style.h"
#include "app/tag.h"
#include "app/ui_helpers.h"
#include "base/build_settings.h"
#include "base/platform.h"
#include "modules/module_services.h"
#include "remote/providers.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

// The camera program runs on its own and reports nothing back, so a timer looks for its pictures
// instead. Setting the tag to 0 restarts the count, and a second press gives a full new watch.
void Tfrm217::btnCameraClick() {
    style::setStyleLookup(btnCamera, QStringLiteral("btnRedStyle1"));
    platform::startDetached(build_settings::value("ULMIRA_CAMERA_PROGRAM"));
    setTag(TimerCameraGrab, 0);
    TimerCameraGrab->start();
}

void Tfrm217::TimerCameraGrabTimer() {
    const int ticks = tagOf(TimerCameraGrab) + 1;
    setTag(TimerCameraGrab, ticks);
    // 30 ticks of 3000 ms make exactly 90000 and go on; tick 31, at 93 seconds, stops the watch
    // but still looks for a picture once.
    if (TimerCameraGrab->interval() * ticks > 90000) stopCameraWatch();
    const QString file = camera_folder::newestPicture(camera_folder::path(), QDateTime::currentDateTime());
    if (file.isEmpty()) return;
    btnClearPhoto->setEnabled(true);
    WaitPumpingMessages(500);
    // Asked for after the pause, because messages are handled during it and the person may have
    // changed tabs.
    PictureBox* box = activePictureBox();
    if (!box) return;
    // A picture still being written is taken on a later tick.
    QImage image;
    if (!image.load(file)) {
        // The button was enabled too early, so it goes back to whether the box already holds a
        // photo.
        btnClearPhoto->setEnabled(box->photoFlag() > 0);
        return;
    }
    // The watch keeps running, so a newer picture replaces this one on a later tick.
    box->setImage(image);
}

void Tfrm217::stopCameraWatch() {
    TimerCameraGrab->stop();
    style::setStyleLookup(btnCamera, QStringLiteral("btnBlueStyle1"));
}

void Tfrm217::btnClearPhotoClick() {
    // Stopped first: the pause below handles messages, and a tick in it could fill the box again.
    stopCameraWatch();
    btnClearPhoto->setEnabled(false);
    WaitPumpingMessages(250);
    if (PictureBox* box = activePictureBox()) box->clear();
}

// Reset's part of Clear Photo, without the pause that only shows a person
// the press.
void Tfrm217::clearPhoto() {
    stopCameraWatch();
    btnClearPhoto->setEnabled(false);
    if (PictureBox* box = activePictureBox()) box->clear();
}

// Null on the To-Do, Scouting and History tabs, which have no picture box; callers must test for
// it.
PictureBox* Tfrm217::activePictureBox() const {
    QWidget* active = TabControlTemplates->currentWidget();
    const std::pair<QWidget*, PictureBox*> boxes[] = {{Template01, T1Image},
                                                      {Template02, T2Image},
                                                      {Template04, T4Image},
                                                      {Template05, T5Image},
                                                      {Template06, T6Image}};
    for (const auto& [tab, box] : boxes) {
        if (tab == active) return box;
    }
    return nullptr;
}

void Tfrm217::preview(const PictureBox* box) {
    if (box->photoFlag() < 1) return;
    // Taken anew at each call, so the preview covers the panel at its present size.
    Image1->setGeometry(Panel_frm217->rect());
    Image1->setImage(box->image());
    Image1->raise();
    Image1->show();
}

void Tfrm217::T1ImageClick() { preview(T1Image); }
void Tfrm217::T2ImageClick() { preview(T2Image); }
void Tfrm217::T4ImageClick() { preview(T4Image); }
void Tfrm217::T5ImageClick() { preview(T5Image); }
void Tfrm217::T6ImageClick() { preview(T6Image); }
void Tfrm217::Image1Click() { Image1->hide(); }

// Both pictures are encoded from the full image, so the thumbnail is not made from an already
// compressed one.
RecordSave::Photo Tfrm217::photoOf(const PictureBox* box) {
    const QImage& image = box->image();
    return {.jpeg = photo_encoding::jpeg(image), .thumbnail = photo_encoding::jpeg(photo_encoding::thumbnail(image))};
}
