// The camera watch over a folder whose files' modification times the test
// sets: the 48-second window, the newest file, the tick limit, tab changes.
#include "ipm_fixture.h"

#include "modules/ipm/camera_folder.h"
#include "modules/ipm/ipm_screen.h"
#include "modules/ipm/picture_box.h"

#include "app/style.h"
#include "app/tag.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

class CameraWatch : public IpmTest {
protected:
    CameraWatch() { qputenv("ULMIRA_CAMERA_FOLDER", folder.path().toLocal8Bit()); }
    ~CameraWatch() override { qunsetenv("ULMIRA_CAMERA_FOLDER"); }

    // A picture of the given width, modified `age` seconds before now.
    QString picture(const QString& name, int width, int age, const QString& in = {}) {
        const QString path = (in.isEmpty() ? folder.path() : in) + QLatin1Char('/') + name;
        QImage image(width, 60, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(path, "JPEG");
        age_(path, age);
        return path;
    }
    // Ages count from an even second, so two files of one age share a packed time.
    void age_(const QString& path, int age) const {
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() / 2 * 2 - age),
                         QFileDevice::FileModificationTime);
    }
    // Opens IPM, goes to the template and presses Camera.
    void startWatch(const char* tab) {
        openIpm();
        clickTab(tab);
        control<QPushButton>("btnCamera")->click();
    }
    QString cameraStyle() const { return style::styleLookup(control<QPushButton>("btnCamera")); }
    // The watch's timer belongs to the screen, not to its panel.
    QTimer* watch() const { return child<QTimer>(ipm(), QStringLiteral("TimerCameraGrab")); }
    QPushButton* clearPhoto() const { return control<QPushButton>("btnClearPhoto"); }

    QTemporaryDir folder;
    const QDateTime now = QDateTime::currentDateTime();
};

TEST_F(CameraWatch, NewestOrdinaryFileWithinTheWindow) {
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> files;  // width, age in seconds
        int loadedWidth;                         // 0: none
    } cases[] = {
        {"fifty seconds old is ignored", {{80, 50}}, 0},
        {"forty seconds old is found", {{80, 40}}, 80},
        {"the later of two", {{80, 30}, {120, 10}}, 120},
        {"the later of two, listed first", {{120, 10}, {80, 30}}, 120},
        {"the first of two within one packed time", {{70, 10}, {130, 10}}, 70},
        {"nothing in the folder", {}, 0},
    };
    for (const auto& c : cases) {
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        int n = 0;
        for (const auto& [width, age] : c.files) picture(QStringLiteral("IMG_%1.jpg").arg(n++), width, age);
        const QString found = camera_folder::newestPicture(folder.path(), now);
        EXPECT_EQ(found.isEmpty() ? 0 : QImage(found).width(), c.loadedWidth) << c.name;
    }

    // Hidden files and folders are not pictures of the camera.
    QDir(folder.path()).removeRecursively();
    QDir().mkpath(folder.path() + QStringLiteral("/Saved"));
    picture(QStringLiteral(".hidden.jpg"), 50, 5);
    age_(folder.path() + QStringLiteral("/Saved"), 1);
    EXPECT_TRUE(camera_folder::newestPicture(folder.path(), now).isEmpty());
}

TEST_F(CameraWatch, CameraTurnsRedAndATickLoadsIntoTheActiveTemplate) {
    startWatch("Template01");
    EXPECT_EQ(cameraStyle(), QStringLiteral("btnredstyle1"));
    EXPECT_TRUE(watch()->isActive());
    EXPECT_EQ(watch()->interval(), 3000);
    picture(QStringLiteral("IMG_1.jpg"), 90, 30);
    ipm()->TimerCameraGrabTimer();
    EXPECT_EQ(control<PictureBox>("T1Image")->photoFlag(), 1);
    EXPECT_EQ(control<PictureBox>("T1Image")->image().width(), 90);
    EXPECT_TRUE(clearPhoto()->isEnabled());
    EXPECT_TRUE(watch()->isActive());  // a found photo does not end the watch

    picture(QStringLiteral("IMG_2.jpg"), 110, 2);
    ipm()->TimerCameraGrabTimer();
    EXPECT_EQ(control<PictureBox>("T1Image")->image().width(), 110);
}

TEST_F(CameraWatch, TheThirtyFirstTickEndsTheWatchAndStillLooks) {
    startWatch("Template04");
    setTag(watch(), 29);
    ipm()->TimerCameraGrabTimer();
    EXPECT_TRUE(watch()->isActive()) << "the 30th tick is at 90 s, not beyond";
    picture(QStringLiteral("IMG_1.jpg"), 75, 3);
    ipm()->TimerCameraGrabTimer();
    EXPECT_FALSE(watch()->isActive());
    EXPECT_EQ(cameraStyle(), QStringLiteral("btnbluestyle1"));
    EXPECT_EQ(control<PictureBox>("T4Image")->image().width(), 75);
}

TEST_F(CameraWatch, ATabChangeEndsTheWatchAndKeepsThePhoto) {
    startWatch("Template01");
    picture(QStringLiteral("IMG_1.jpg"), 90, 5);
    ipm()->TimerCameraGrabTimer();
    clickTab("Template04");
    EXPECT_FALSE(watch()->isActive());
    EXPECT_EQ(cameraStyle(), QStringLiteral("btnbluestyle1"));
    EXPECT_EQ(control<PictureBox>("T1Image")->photoFlag(), 1);
    EXPECT_FALSE(clearPhoto()->isEnabled());  // Mapping has no photo
    clickTab("Template01");
    EXPECT_TRUE(clearPhoto()->isEnabled());
}

TEST_F(CameraWatch, APictureStillBeingWrittenIsSkipped) {
    startWatch("Template01");
    QFile partial(folder.filePath(QStringLiteral("IMG_9.jpg")));
    partial.open(QIODevice::WriteOnly);
    partial.write("\xFF\xD8\xFF\xE0 not yet a whole picture");
    partial.close();
    ipm()->TimerCameraGrabTimer();
    EXPECT_EQ(control<PictureBox>("T1Image")->photoFlag(), 0);
    EXPECT_FALSE(clearPhoto()->isEnabled());
    EXPECT_TRUE(watch()->isActive());
}

TEST_F(CameraWatch, ClearPhotoEndsTheWatchAndEmptiesTheActiveBox) {
    startWatch("Template02");
    picture(QStringLiteral("IMG_1.jpg"), 90, 5);
    ipm()->TimerCameraGrabTimer();
    ASSERT_EQ(control<PictureBox>("T2Image")->photoFlag(), 1);
    clearPhoto()->click();
    EXPECT_EQ(control<PictureBox>("T2Image")->photoFlag(), 0);
    EXPECT_FALSE(watch()->isActive());
    EXPECT_FALSE(clearPhoto()->isEnabled());
}

TEST_F(CameraWatch, PreviewOnlyOfABoxWithAPhoto) {
    openIpm();
    clickTab("Template05");
    auto* box = control<PictureBox>("T5Image");
    auto* preview = control<PictureBox>("Image1");
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(preview->isVisible());
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    box->setImage(photo);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->geometry(), ipm()->rootPanel()->rect());
    QTest::mouseClick(preview, Qt::LeftButton);
    EXPECT_FALSE(preview->isVisible());
}

}  // namespace
