#include "painting/ScreenDensity.h"
#include "painting/SyncPropertyAnimation.h"

#include "testsupport/QtPrinters.h"
#include "testsupport/TempDir.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QTimeLine>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A property animated from 0 to 1000 over the period.
struct Animated {
    QObject target;
    SyncPropertyAnimation animation;

    explicit Animated(int period)
    {
        target.setProperty("level", -1);
        animation.animation()->setTargetObject(&target);
        animation.animation()->setPropertyName("level");
        animation.animation()->setStartValue(0);
        animation.animation()->setEndValue(1000);
        animation.setPeriod(period);
    }
    int level() const { return target.property("level").toInt(); }
};

} // namespace

TEST(SyncPropertyAnimation, FramesFoldBackAtTheMiddle)
{
    EXPECT_EQ(SyncPropertyAnimation::timeForFrame(1000, 0), 0);
    EXPECT_EQ(SyncPropertyAnimation::timeForFrame(1000, 255), 998);
    EXPECT_EQ(SyncPropertyAnimation::timeForFrame(1000, 256), 999); // 1001 folded back
    EXPECT_EQ(SyncPropertyAnimation::timeForFrame(1000, 511), 0);
    // Periods above about 35 minutes overflowed 32 bits.
    EXPECT_EQ(SyncPropertyAnimation::timeForFrame(3600000, 255), 3592954);
    EXPECT_EQ(SyncPropertyAnimation::timeForFrame(3600000, 256), 3592955);
    EXPECT_EQ(SyncPropertyAnimation::timeForFrame(3600000, 511), 0);
}

TEST(SyncPropertyAnimation, AnimationsOfOnePeriodShareATimelineAndMoveInPhase)
{
    const int before = SyncPropertyAnimation::sharedTimeLineCount();
    Animated early(1000);
    Animated late(1000);
    early.animation.setRunning(true);
    QTimeLine* timeLine = SyncPropertyAnimation::sharedTimeLine(1000);
    ASSERT_NE(timeLine, nullptr);
    EXPECT_EQ(timeLine->state(), QTimeLine::Running);
    EXPECT_EQ(timeLine->loopCount(), 0);
    EXPECT_EQ(timeLine->endFrame(), 511);
    timeLine->setCurrentTime(250);
    late.animation.setRunning(true);
    late.animation.setRunning(true); // no second use
    EXPECT_EQ(SyncPropertyAnimation::sharedTimeLine(1000), timeLine);
    EXPECT_EQ(SyncPropertyAnimation::sharedTimeLineCount(), before + 1);

    // The shared clock drives both to one value, up to the end value and back.
    timeLine->setCurrentTime(500); // frame 255
    EXPECT_EQ(early.level(), 998);
    EXPECT_EQ(late.level(), 998);
    timeLine->setCurrentTime(750);
    EXPECT_EQ(early.level(), late.level());
    EXPECT_LT(early.level(), 998);
    EXPECT_GT(early.level(), 0);

    early.animation.setRunning(false);
    EXPECT_EQ(SyncPropertyAnimation::sharedTimeLine(1000), timeLine);
    late.animation.setRunning(false);
    EXPECT_EQ(SyncPropertyAnimation::sharedTimeLine(1000), nullptr);
    EXPECT_EQ(SyncPropertyAnimation::sharedTimeLineCount(), before);
}

TEST(SyncPropertyAnimation, PeriodChangeOffValueAndEndOfLife)
{
    Animated blink(1000);
    blink.animation.setOffValue(7); // stopped: written at once
    EXPECT_EQ(blink.level(), 7);
    blink.animation.setRunning(true);
    blink.animation.setOffValue(9); // running: written at the next stop
    blink.animation.applyValueIfRunning(55);
    EXPECT_EQ(blink.level(), 55);

    blink.animation.setPeriod(500);
    EXPECT_TRUE(blink.animation.isRunning());
    EXPECT_EQ(SyncPropertyAnimation::sharedTimeLine(1000), nullptr);
    ASSERT_NE(SyncPropertyAnimation::sharedTimeLine(500), nullptr);
    SyncPropertyAnimation::sharedTimeLine(500)->setCurrentTime(250);
    EXPECT_EQ(blink.level(), 998);

    blink.animation.setRunning(false);
    EXPECT_EQ(blink.level(), 9);
    blink.animation.applyValueIfRunning(56);
    EXPECT_EQ(blink.level(), 9);
    EXPECT_EQ(SyncPropertyAnimation::sharedTimeLine(500), nullptr);

    // Without a target it runs and stops, writing nothing.
    SyncPropertyAnimation bare;
    bare.setOffValue(3);
    bare.setRunning(true);
    EXPECT_NE(SyncPropertyAnimation::sharedTimeLine(250), nullptr); // the Qt default period
    bare.setRunning(false);

    // A running animation lets go of its timeline when it dies, and when its target does.
    auto dying = std::make_unique<Animated>(2000);
    dying->animation.setRunning(true);
    EXPECT_NE(SyncPropertyAnimation::sharedTimeLine(2000), nullptr);
    dying.reset();
    EXPECT_EQ(SyncPropertyAnimation::sharedTimeLine(2000), nullptr);

    SyncPropertyAnimation orphan;
    auto target = std::make_unique<QObject>();
    orphan.animation()->setTargetObject(target.get());
    orphan.animation()->setPropertyName("level");
    orphan.setPeriod(3000);
    orphan.setRunning(true);
    target.reset();
    EXPECT_FALSE(orphan.isRunning());
    EXPECT_EQ(SyncPropertyAnimation::sharedTimeLine(3000), nullptr);
    orphan.setRunning(true);
    orphan.setRunning(false);
    EXPECT_EQ(SyncPropertyAnimation::sharedTimeLine(3000), nullptr);
}

namespace {

// Stops its animation as soon as the animation first writes to it.
class StopsOnChange : public QObject {
public:
    SyncPropertyAnimation* animation = nullptr;
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::DynamicPropertyChange && animation && animation->isRunning())
            animation->setRunning(false);
        return QObject::event(event);
    }
};

} // namespace

TEST(SyncPropertyAnimation, TheLastAnimationMayStopWhileItsFrameIsDelivered)
{
    StopsOnChange target;
    SyncPropertyAnimation animation;
    target.animation = &animation;
    animation.animation()->setTargetObject(&target);
    animation.animation()->setPropertyName("level");
    animation.animation()->setStartValue(0);
    animation.animation()->setEndValue(1000);
    animation.setPeriod(4000);
    animation.setRunning(true);
    QTimeLine* timeLine = SyncPropertyAnimation::sharedTimeLine(4000);
    ASSERT_NE(timeLine, nullptr);
    timeLine->setCurrentTime(1000); // the frame stops the only animation of the period
    EXPECT_FALSE(animation.isRunning());
    EXPECT_EQ(SyncPropertyAnimation::sharedTimeLine(4000), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

constexpr auto DensityVariable = "ORCHELIN_DENSITY_CHILD";

// Runs one test again in a process whose offscreen screen has the given logical density.
void runOnScreen(const char* testName, int dpi)
{
    TestSupport::TempDir dir;
    const QString config = dir.write(QStringLiteral("screen.json"),
                                     QStringLiteral(R"({"screens":[{"name":"dense","x":0,"y":0,"width":800,)"
                                                    R"("height":600,"logicalDpi":%1,"logicalBaseDpi":96,"dpr":1}]})")
                                         .arg(dpi)
                                         .toUtf8());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(DensityVariable), QString::number(dpi));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    environment.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ScreenDensity.") + QString::fromLatin1(testName)});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}

int childDpi()
{
    return qEnvironmentVariableIntValue(DensityVariable);
}

} // namespace

TEST(ScreenDensity, OneAndAHalfTimesKeepsThePlainImages)
{
    if (childDpi() != 144) {
        runOnScreen("OneAndAHalfTimesKeepsThePlainImages", 144);
        return;
    }
    EXPECT_EQ(screenDpiX(), 192); // 1.5 rounds up
    EXPECT_EQ(screenDpiY(), 192);
    EXPECT_EQ(screenDpi(), 144);
    TestSupport::TempDir dir;
    const QString plain = dir.write(QStringLiteral("icon.png"), "plain");
    dir.write(QStringLiteral("icon@2x.png"), "dense");
    EXPECT_EQ(hiDpiImagePath(plain), plain); // 144 / 96 is not above 1.5
}

TEST(ScreenDensity, DoubleDensityPicksExistingTwins)
{
    if (childDpi() != 192) {
        runOnScreen("DoubleDensityPicksExistingTwins", 192);
        return;
    }
    EXPECT_EQ(screenDpiX(), 192);
    EXPECT_EQ(screenDpi(), 192);
    TestSupport::TempDir dir;
    QImage small(4, 4, QImage::Format_ARGB32);
    small.fill(Qt::red);
    QImage large(8, 8, QImage::Format_ARGB32);
    large.fill(Qt::blue);
    const QString plain = dir.filePath(QStringLiteral("swatch.tile.png"));
    ASSERT_TRUE(small.save(plain, "PNG"));
    ASSERT_TRUE(large.save(dir.filePath(QStringLiteral("swatch@2x.tile.png")), "PNG"));
    const QString lone = dir.filePath(QStringLiteral("lone.png"));
    ASSERT_TRUE(small.save(lone));

    EXPECT_EQ(hiDpiImagePath(plain), dir.filePath(QStringLiteral("swatch@2x.tile.png")));
    EXPECT_EQ(hiDpiImagePath(lone), lone);
    EXPECT_EQ(hiDpiPixmap(plain).size(), QSize(8, 8));
    EXPECT_EQ(hiDpiPixmap(lone).size(), QSize(4, 4));
    const QIcon icon = hiDpiIcon({plain, dir.filePath(QStringLiteral("missing.png"))});
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(4, 4), QSize(8, 8)}));
    const QPixmap rendered = hiDpiIconPixmap(plain, 8);
    EXPECT_FALSE(rendered.isNull());
    EXPECT_LE(rendered.width(), 8);
    EXPECT_TRUE(hiDpiIconPixmap(dir.filePath(QStringLiteral("missing.png")), 8).isNull());
}

TEST(ScreenDensity, PlainScreenAndPixmapDrawing)
{
    EXPECT_EQ(screenDpiX(), 96);
    EXPECT_EQ(screenDpi(), 96);
    TestSupport::TempDir dir;
    const QString plain = dir.write(QStringLiteral("icon.png"), "plain");
    dir.write(QStringLiteral("icon@2x.png"), "dense");
    EXPECT_EQ(hiDpiImagePath(plain), plain);

    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::red);
    QImage canvas(20, 20, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        drawPixmapAt(&painter, pixmap, 2, 3);
        drawPixmapInRect(&painter, QRectF(10, 10, 8, 8), pixmap);
    }
    EXPECT_EQ(canvas.pixel(2, 3), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(5, 6), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(6, 7), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(17, 17), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(9, 9), qRgb(255, 255, 255));
}
