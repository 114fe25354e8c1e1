// The camera watch over a folder whose files' modification times the test
// sets: the 48-second window, the newest file, the tick limit, tab changes,
// and the pictures a camera writes: half-written, rotated, very large.
#include "ipm_fixture.h"

#include "modules/ipm/camera_folder.h"
#include "modules/ipm/camera_watch.h"
#include "modules/ipm/ipm_screen.h"
#include "modules/ipm/picture_box.h"

#include "app/style.h"
#include "app/tag.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QByteArray jpegOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// The JPEG with an EXIF block saying the camera was turned a quarter to the
// right (orientation 6): the picture is stored lying on its side.
QByteArray turnedRight(const QByteArray& jpeg) {
    const QByteArray exif = QByteArray(
        "\xFF\xE1\x00\x22"
        "Exif\x00\x00"
        "MM\x00\x2A\x00\x00\x00\x08"
        "\x00\x01"
        "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
        "\x00\x00\x00\x00",
        36);
    return jpeg.left(2) + exif + jpeg.mid(2);
}

class CameraWatchTest : public IpmTest {
protected:
    CameraWatchTest() { qputenv("ULMIRA_CAMERA_FOLDER", folder.path().toLocal8Bit()); }
    ~CameraWatchTest() override { qunsetenv("ULMIRA_CAMERA_FOLDER"); }

    // A file of these bytes, modified `age` seconds before now.
    QString file(const QString& name, const QByteArray& bytes, int age) {
        const QString path = folder.filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        out.close();
        age_(path, age);
        return path;
    }
    // A picture of the given width, modified `age` seconds before now.
    QString picture(const QString& name, int width, int age) {
        QImage image(width, 60, QImage::Format_RGB32);
        image.fill(Qt::red);
        return file(name, jpegOf(image), age);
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
        QTest::mouseClick(control<QPushButton>("btnCamera"), Qt::LeftButton);
    }
    // A tick, and the reading it started finished.
    void tick() {
        ipm()->TimerCameraGrabTimer();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !camera()->isReading(); }, 10000));
        QCoreApplication::processEvents();
    }
    QString cameraStyle() const { return style::styleLookup(control<QPushButton>("btnCamera")); }
    CameraWatch* camera() const { return child<CameraWatch>(ipm(), QStringLiteral("CameraWatch")); }
    QTimer* watch() const { return child<QTimer>(ipm(), QStringLiteral("TimerCameraGrab")); }
    QPushButton* clearPhoto() const { return control<QPushButton>("btnClearPhoto"); }
    PictureBox* box(const char* name) const { return control<PictureBox>(name); }

    QTemporaryDir folder;
    const QDateTime now = QDateTime::currentDateTime();
};

TEST_F(CameraWatchTest, NewestOrdinaryFileWithinTheWindow) {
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

TEST_F(CameraWatchTest, CameraTurnsRedAndATickLoadsIntoTheActiveTemplate) {
    startWatch("Template01");
    EXPECT_EQ(cameraStyle(), QStringLiteral("btnredstyle1"));
    EXPECT_TRUE(watch()->isActive());
    EXPECT_EQ(watch()->interval(), 3000);
    picture(QStringLiteral("IMG_1.jpg"), 90, 30);
    tick();
    EXPECT_EQ(box("T1Image")->image().width(), 90);
    EXPECT_TRUE(clearPhoto()->isEnabled());
    EXPECT_TRUE(watch()->isActive());  // a found photo does not end the watch

    picture(QStringLiteral("IMG_2.jpg"), 110, 2);
    tick();
    EXPECT_EQ(box("T1Image")->image().width(), 110);
}

TEST_F(CameraWatchTest, TheThirtyFirstTickEndsTheWatchAndStillLooks) {
    startWatch("Template04");
    setTag(watch(), 29);
    tick();
    EXPECT_TRUE(watch()->isActive()) << "the 30th tick is at 90 s, not beyond";
    picture(QStringLiteral("IMG_1.jpg"), 75, 3);
    tick();
    EXPECT_FALSE(watch()->isActive());
    EXPECT_EQ(cameraStyle(), QStringLiteral("btnbluestyle1"));
    EXPECT_EQ(box("T4Image")->image().width(), 75);
}

TEST_F(CameraWatchTest, ATabChangeEndsTheWatchAndKeepsThePhoto) {
    startWatch("Template01");
    picture(QStringLiteral("IMG_1.jpg"), 90, 5);
    tick();
    clickTab("Template04");
    EXPECT_FALSE(watch()->isActive());
    EXPECT_EQ(cameraStyle(), QStringLiteral("btnbluestyle1"));
    EXPECT_EQ(box("T1Image")->photoFlag(), 1);
    EXPECT_FALSE(clearPhoto()->isEnabled());  // Mapping has no photo
    clickTab("Template01");
    EXPECT_TRUE(clearPhoto()->isEnabled());
}

// A camera writes its file a while: without the JPEG's end it is not a
// picture yet, and the next tick tries again. A whole file that holds no
// picture says so in the photo's place.
TEST_F(CameraWatchTest, AHalfWrittenPictureWaitsAndABrokenOneSaysSo) {
    startWatch("Template01");
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QByteArray whole = jpegOf(image);
    for (const QByteArray& part : {whole.left(20), whole.left(whole.size() / 2), whole.left(whole.size() - 2)}) {
        file(QStringLiteral("IMG_9.jpg"), part, 4);
        tick();
        EXPECT_EQ(box("T1Image")->photoFlag(), 0) << part.size() << " of " << whole.size() << " bytes";
        EXPECT_FALSE(clearPhoto()->isEnabled());
    }
    file(QStringLiteral("IMG_9.jpg"), whole, 2);
    tick();
    EXPECT_EQ(box("T1Image")->image().size(), QSize(640, 480));

    clickTab("Template05");
    QTest::mouseClick(control<QPushButton>("btnCamera"), Qt::LeftButton);
    file(QStringLiteral("IMG_10.jpg"), QByteArray("\xFF\xD8\xFF\xE0 no picture in here \xFF\xD9", 26), 1);
    tick();
    EXPECT_EQ(box("T5Image")->photoFlag(), 0);
    EXPECT_TRUE(box("T5Image")->text().contains(QStringLiteral("IMG_10.jpg cannot be used")))
        << qPrintable(box("T5Image")->text());
}

TEST_F(CameraWatchTest, APictureTakenTurnedLoadsUpright) {
    startWatch("Template02");
    QImage lying(120, 60, QImage::Format_RGB32);
    lying.fill(Qt::green);
    file(QStringLiteral("IMG_1.jpg"), turnedRight(jpegOf(lying)), 3);
    tick();
    EXPECT_EQ(box("T2Image")->image().size(), QSize(60, 120));
}

// 48 megapixels, beyond what Qt reads by default: kept at the configured 12.
TEST_F(CameraWatchTest, AVeryLargePictureIsScaledDownNotDropped) {
    startWatch("Template01");
    QImage large(8000, 6000, QImage::Format_Grayscale8);
    large.fill(140);
    file(QStringLiteral("IMG_48MP.jpg"), jpegOf(large), 3);
    tick();
    const QImage taken = box("T1Image")->image();
    EXPECT_EQ(taken.size(), QSize(4000, 3000));
    pressAdd();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ipm_photo_link")), 1);
    EXPECT_EQ(QImage::fromData(row(QStringLiteral("SELECT photo FROM ipm_photo")).value(0).toByteArray()).size(),
              QSize(4000, 3000));
}

// Add pressed while the tick's picture is still being read: the record gets
// the photo shown at the press (none), and the late picture goes nowhere.
TEST_F(CameraWatchTest, APressDuringATickStoresWhatWasShown) {
    startWatch("Template01");
    QImage image(3000, 2000, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    file(QStringLiteral("IMG_1.jpg"), jpegOf(image), 3);
    ipm()->TimerCameraGrabTimer();
    ASSERT_TRUE(camera()->isReading());
    control<QPlainTextEdit>("MemoTemplate01Comments")->setPlainText(QStringLiteral("no photo yet"));
    pressAdd();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !camera()->isReading(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ipm_record")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ipm_photo_link")), 0);
    EXPECT_EQ(box("T1Image")->photoFlag(), 0) << "the reset after the save dropped the late picture";
    pressAdd();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ipm_photo_link")), 0) << "nor does the next record carry it";
}

TEST_F(CameraWatchTest, ClearPhotoEndsTheWatchAndEmptiesTheActiveBox) {
    startWatch("Template02");
    picture(QStringLiteral("IMG_1.jpg"), 90, 5);
    tick();
    ASSERT_EQ(box("T2Image")->photoFlag(), 1);
    QTest::mouseClick(clearPhoto(), Qt::LeftButton);
    EXPECT_EQ(box("T2Image")->photoFlag(), 0);
    EXPECT_FALSE(watch()->isActive());
    EXPECT_FALSE(clearPhoto()->isEnabled());
}

TEST_F(CameraWatchTest, PreviewOnlyOfABoxWithAPhoto) {
    openIpm();
    clickTab("Template05");
    auto* preview = control<PictureBox>("Image1");
    QTest::mouseClick(box("T5Image"), Qt::LeftButton);
    EXPECT_FALSE(preview->isVisible());
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    box("T5Image")->setImage(photo);
    QTest::mouseClick(box("T5Image"), Qt::LeftButton);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->geometry(), ipm()->rootPanel()->rect());
    QTest::mouseClick(preview, Qt::LeftButton);
    EXPECT_FALSE(preview->isVisible());
}

}  // namespace
