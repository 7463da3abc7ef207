// The painting tool over a real project database: templates from each library, the add and no-add
// cursors, the Command key with "Auto finish" (key events sent to the application object), library
// drags, and the end of painting when the painted object is deleted.

#include "editor/timeline/TimelinePainter.h"

#include "archive/Transponders.h"
#include "media/library/MediaMetaDataProvider.h"
#include "model/dali/DaliScene.h"
#include "output/DmxRecording.h"
#include "programming/ContentRecords.h"
#include "programming/CustomPreset.h"
#include "programming/StaticPresetRecords.h"
#include "programming/StaticScene.h"

#include "../../../model/fixtures/tests/ProjectTestSupport.h"

#include <QtCore/QMimeData>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace {

class Painting : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ProjectDatabase::SetUp();
        painter = std::make_unique<TimelinePainter>(&metaData);
        states = std::make_unique<QSignalSpy>(painter.get(), &TimelinePainter::stateChanged);
    }
    void TearDown() override
    {
        states.reset();
        painter.reset();
        ProjectDatabase::TearDown();
    }
    static void sendKey(QEvent::Type type)
    {
        QKeyEvent key(type, Qt::Key_Control, type == QEvent::KeyPress ? Qt::ControlModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(qApp, &key);
    }
    void remove(quint32 arrayId, quint32 id)
    {
        Archive::EditTransaction t;
        Archive::removeObject(arrayId, Archive::editObject(arrayId, id));
        t.commit();
    }
    bool lastState() const { return states->last().at(0).toBool(); }
    bool autoFinish() const { return painter->autoFinishAction()->isChecked(); }

    MediaMetaDataProvider metaData;
    std::unique_ptr<TimelinePainter> painter;
    std::unique_ptr<QSignalSpy> states;
};

TEST_F(Painting, TheCursorFollowsTheCanvasAndEveryPushedCursorIsRestored)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    painter->paintDaliPreset(5);
    EXPECT_TRUE(painter->isPainting());
    // No place to add reported yet: the no-add cursor.
    EXPECT_EQ(painter->cursorState(), TimelinePainter::NoAddCursor);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->pixmap().size(), QSize(32, 32));

    painter->setCanAdd(true);
    EXPECT_EQ(painter->cursorState(), TimelinePainter::AddCursor);
    painter->setCanAdd(false);
    EXPECT_EQ(painter->cursorState(), TimelinePainter::NoAddCursor);

    // A second template: signalled again, same cursor and filter, element added reset.
    painter->setCanAdd(true);
    painter->setElementAdded(true);
    painter->paintDaliPreset(-1);
    EXPECT_EQ(states->count(), 2);
    EXPECT_TRUE(lastState());
    EXPECT_EQ(painter->cursorState(), TimelinePainter::AddCursor);
    EXPECT_FALSE(painter->elementAdded());

    painter->stopPainting();
    EXPECT_FALSE(lastState());
    EXPECT_EQ(painter->cursorState(), TimelinePainter::NoCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Idle: the canvas's reports change no cursor.
    painter->setCanAdd(false);
    painter->setCanAdd(true);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Painting, EmptyTemplatesAndStopsOnAnIdlePainter)
{
    // An empty template always reports the idle state; stopPainting on an idle painter is silent.
    painter->setPaintParameters(TimelineElParameters());
    ASSERT_EQ(states->count(), 1);
    EXPECT_FALSE(lastState());
    painter->stopPainting();
    EXPECT_EQ(states->count(), 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Painting, TheCommandKeyWithAutoFinish)
{
    painter->paintDaliPreset(-3);
    ASSERT_TRUE(autoFinish());

    // No element added while Command is held: the release only toggles "Auto finish" back.
    sendKey(QEvent::KeyPress);
    EXPECT_FALSE(autoFinish());
    sendKey(QEvent::KeyRelease);
    EXPECT_TRUE(autoFinish());
    EXPECT_TRUE(painter->isPainting());

    // Two elements added while Command is held: painting ends at the release, and "Auto
    // finish" is back as it was.
    sendKey(QEvent::KeyPress);
    painter->setElementAdded(true);
    painter->setElementAdded(true);
    sendKey(QEvent::KeyRelease);
    EXPECT_FALSE(painter->isPainting());
    EXPECT_FALSE(lastState());
    EXPECT_TRUE(autoFinish());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Idle, the filter is gone: the key changes nothing.
    sendKey(QEvent::KeyPress);
    EXPECT_TRUE(autoFinish());
}

TEST_F(Painting, TheFilterOnlyWatches)
{
    painter->paintDaliPreset(1);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(painter->eventFilter(qApp, &press));
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(painter->eventFilter(qApp, &other));
    QEvent move(QEvent::MouseMove);
    EXPECT_FALSE(painter->eventFilter(qApp, &move));
    // A key event forwarded to a widget after its window saw it does not toggle twice.
    QWidget widget;
    const bool before = autoFinish();
    EXPECT_FALSE(painter->eventFilter(&widget, &press));
    EXPECT_EQ(autoFinish(), before);
}

TEST_F(Painting, ADragDroppedNowhereEndsPaintingAndRestoresTheCursor)
{
    painter->paintDaliPreset(2);
    painter->setCanAdd(true);
    QSignalSpy complete(painter.get(), &TimelinePainter::dragComplete);
    QWidget source;
    painter->startDrag(&source, new QMimeData);
    EXPECT_EQ(complete.count(), 1);
    EXPECT_FALSE(painter->isPainting());
    EXPECT_FALSE(painter->isDragging());
    EXPECT_EQ(painter->cursorState(), TimelinePainter::NoCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Painting, MediaClipLengths)
{
    struct Case {
        qint64 duration;
        double frameRate;
        bool known;
        quint32 period;
        qint32 end;
    };
    const Case cases[] = {
        {50, 25.0, true, 100, 50},      // short clip: the period is at least 100 ms
        {40, 25.0, true, 10000, 10000}, // one frame's worth counts as a still
        {5000, 0.0, true, 10000, 10000}, // no frame rate and no audio: a picture
        {0, 0.0, false, 10000, 10000},  // nothing known
        {12340, 30.0, true, 12340, 12340},
    };
    quint32 clip = 20;
    for (const Case& c : cases) {
        if (c.known) {
            MediaClipInfo info;
            info.format = QStringLiteral("h264");
            info.durationMs = qint32(c.duration);
            info.frameRate = c.frameRate;
            info.flags = MediaClipInfo::Video;
            metaData.setClipInfo(clip, info);
        }
        painter->startPainting(7, clip);
        const auto* r = painter->templateParameters().record<MediaParameters>();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->mediaClip, clip);
        EXPECT_TRUE(r->loop.byPeriod);
        EXPECT_EQ(r->loop.periodOrCount, c.period) << c.duration;
        EXPECT_EQ(r->start, 0);
        EXPECT_EQ(r->end, c.end) << c.duration;
        EXPECT_EQ(r->temperature, 128);
        ++clip;
    }
}

TEST_F(Painting, DaliEntries)
{
    painter->paintDaliPreset(5);
    ASSERT_EQ(painter->templateParameters().type(), 301);
    EXPECT_EQ(painter->templateParameters().record<DaliSceneParameters>()->scene, 5);
    EXPECT_EQ(painter->templateParameters().record<DaliSceneParameters>()->timing, 4);
    painter->paintDaliPreset(0x10F);
    EXPECT_EQ(painter->templateParameters().record<DaliSceneParameters>()->scene, 0x0F);

    painter->paintDaliPreset(-1);
    ASSERT_EQ(painter->templateParameters().type(), 300);
    EXPECT_EQ(painter->templateParameters().record<DaliLevelParameters>()->level, 254);
    EXPECT_EQ(painter->templateParameters().record<DaliLevelParameters>()->timing, 4);

    painter->paintDaliPreset(-2);
    ASSERT_EQ(painter->templateParameters().type(), 302);
    const auto* rgb = painter->templateParameters().record<DaliRgbParameters>();
    EXPECT_EQ(rgb->colour, RGBData(255, 0, 0, 255, 0x1F80));
    EXPECT_EQ(rgb->timing, 4);

    painter->paintDaliPreset(-3);
    ASSERT_EQ(painter->templateParameters().type(), 303);
    const auto* ct = painter->templateParameters().record<DaliColourTemperatureParameters>();
    EXPECT_EQ(ct->level, 254);
    EXPECT_EQ(ct->colourTemperature, 128);
    EXPECT_EQ(ct->timing, 4);
}

TEST_F(Painting, TemplatesFromTheProjectLibraries)
{
    StaticScene scene;
    scene.look.skewType = 3;
    scene.look.skewDirection = 2;
    scene.look.skewRepeat = 4;
    scene.look.skewBuddies = 5;
    const quint32 sceneId = add(StaticScene::ArrayId, scene);
    painter->newFlagAction()->setChecked(true);
    painter->startPainting(6, sceneId);
    EXPECT_EQ(painter->templateParameters().record<SceneParameters>()->scene, sceneId);
    EXPECT_EQ(painter->templateLayout(), (TimelinePainter::Layout{0, 3, 2, 4, 5}));
    EXPECT_FALSE(painter->newFlagAction()->isChecked());

    // A scene that is gone paints with the default layout.
    painter->startPainting(6, 900);
    EXPECT_EQ(painter->templateLayout(), TimelinePainter::Layout());

    DmxRecording recording;
    recording.duration = 60;
    const quint32 recordingId = add(DmxRecording::ArrayId, recording);
    painter->startPainting(55, recordingId);
    const auto* r = painter->templateParameters().record<DmxRecordingParameters>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->recording, recordingId);
    EXPECT_EQ(r->loop, (RecordFields::LoopPair{true, 100}));
    EXPECT_EQ(r->end, 60);

    CustomPreset preset;
    preset.properties[QStringLiteral("speed")] = CustomPreset::Property();
    const quint32 presetId = add(CustomPreset::ArrayId, preset);
    painter->startPainting(10, presetId);
    const auto* c = painter->templateParameters().record<Script2DParameters>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->customPreset, presetId);
    EXPECT_EQ(c->loop, (RecordFields::LoopPair{true, 10000}));
    EXPECT_EQ(c->properties.size(), 1u);

    // Objects that cannot be read, and unknown arrays, start nothing.
    painter->stopPainting();
    const int before = states->count();
    painter->startPainting(10, 777);
    painter->startPainting(55, 777);
    painter->startPainting(12, 1);
    EXPECT_FALSE(painter->isPainting());
    EXPECT_EQ(states->count(), before);
}

TEST_F(Painting, DeletingThePaintedObjectEndsPainting)
{
    const quint32 a = add(StaticScene::ArrayId, StaticScene());
    const quint32 b = add(StaticScene::ArrayId, StaticScene());
    Archive::ArrayTransponder scenes(StaticScene::ArrayId);
    scenes.callback = [this](const Archive::ArrayChangeSignal& s) { painter->onStaticScenesChanged(s); };
    DmxRecording recording;
    recording.duration = 1000;
    const quint32 r1 = add(DmxRecording::ArrayId, recording);
    const quint32 r2 = add(DmxRecording::ArrayId, recording);
    Archive::ArrayTransponder recordings(DmxRecording::ArrayId);
    recordings.callback = [this](const Archive::ArrayChangeSignal& s) { painter->onRecordingsChanged(s); };

    painter->startPainting(6, a);
    remove(StaticScene::ArrayId, b);
    EXPECT_TRUE(painter->isPainting());
    // A recording's deletion is no business of a scene template.
    remove(DmxRecording::ArrayId, r2);
    EXPECT_TRUE(painter->isPainting());
    remove(StaticScene::ArrayId, a);
    EXPECT_FALSE(painter->isPainting());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    painter->startPainting(55, r1);
    ASSERT_TRUE(painter->isPainting());
    remove(DmxRecording::ArrayId, r1);
    EXPECT_FALSE(painter->isPainting());
}

TEST_F(Painting, ARecalledDaliSceneThatLosesItsNumberEndsPainting)
{
    const quint32 scene = add(DaliScene::ArrayId, DaliScene());
    DaliSceneDirectory directory;
    directory.assign(scene, 5);
    add(DaliSceneDirectoryArray, directory, DaliSceneDirectoryObject);
    Archive::ObjectTransponder watcher(DaliSceneDirectoryArray, DaliSceneDirectoryObject);
    watcher.callback = [this](const Archive::ObjectChangeSignal& s) { painter->onDaliScenesChanged(s); };

    const auto renumber = [&](double number) {
        Archive::EditTransaction t;
        auto* d = Archive::editObject(DaliSceneDirectoryArray, DaliSceneDirectoryObject).as<DaliSceneDirectory>();
        ASSERT_NE(d, nullptr);
        d->assign(scene, number);
        t.commit();
    };
    painter->paintDaliPreset(5);
    renumber(5); // no change of the painted number's scene
    renumber(6);
    EXPECT_FALSE(painter->isPainting());

    painter->paintDaliPreset(6);
    painter->paintDaliPreset(-1); // another DALI command: the directory is not its concern
    renumber(7);
    EXPECT_TRUE(painter->isPainting());
}

} // namespace
