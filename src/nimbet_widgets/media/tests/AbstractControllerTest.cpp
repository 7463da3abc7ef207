#include "nimbet_widgets/media/AbstractController.h"
#include "nimbet_widgets/media/ControlsWidget.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using MediaWidgets::AbstractController;
using MediaWidgets::ControlsWidget;

namespace {

// Counts the playback calls in order; media named "bad" cannot be opened.
class FakePlayer : public AbstractController {
public:
    using AbstractController::AbstractController;
    using AbstractController::mediaFinished;
    using AbstractController::reportPosition;

    std::vector<std::string> calls;
    bool playing = false;
    qint64 duration = 60000;
    bool& looping() { return loop; }

protected:
    qint64 openMedia(const QString& path) override
    {
        calls.push_back("open " + path.toStdString());
        return path == QStringLiteral("bad") ? 0 : duration;
    }
    void stop() override
    {
        calls.push_back("stop");
        playing = false;
    }
    void pause() override
    {
        calls.push_back("pause");
        playing = false;
    }
    void play() override
    {
        calls.push_back("play");
        playing = true;
    }
    void seek(qint64 ms, bool relative) override
    {
        calls.push_back((relative ? "seek by " : "seek to ") + std::to_string(ms));
    }
    bool isPlaying() override { return playing; }
};

using Calls = std::vector<std::string>;

} // namespace

TEST(MediaController, OpensLazilyOnPlayAndAfterAStop)
{
    ControlsWidget controls;
    FakePlayer player(5000, &controls);

    emit controls.playClicked();
    EXPECT_EQ(player.calls, Calls{"play"}); // no path: nothing to open
    player.calls.clear();

    player.setMedia(QStringLiteral("clip.mov"));
    EXPECT_EQ(player.calls, Calls{"open clip.mov"});
    EXPECT_EQ(controls.positionSlider()->maximum(), 60000);
    EXPECT_EQ(controls.state(), ControlsWidget::Stopped);
    EXPECT_TRUE(player.isLoadPending());
    controls.playPauseButton()->click();
    EXPECT_EQ(player.calls, (Calls{"open clip.mov", "open clip.mov", "play"}));
    EXPECT_EQ(controls.state(), ControlsWidget::Playing);
    EXPECT_EQ(controls.playPauseButton()->toolTip(), QStringLiteral("Pause"));
    EXPECT_TRUE(controls.stopButton()->isEnabled());

    player.reportPosition(37230);
    EXPECT_EQ(controls.positionSlider()->value(), 37230);
    EXPECT_EQ(controls.timeLabel()->text(), QStringLiteral("00:00:37"));
    player.calls.clear();
    controls.playPauseButton()->click();
    EXPECT_EQ(player.calls, Calls{"pause"});
    EXPECT_EQ(controls.state(), ControlsWidget::Paused);
    EXPECT_EQ(controls.playPauseButton()->toolTip(), QStringLiteral("Play"));

    player.calls.clear();
    controls.stopButton()->click();
    EXPECT_EQ(player.calls, Calls{"stop"});
    EXPECT_EQ(controls.state(), ControlsWidget::Stopped);
    EXPECT_EQ(controls.positionSlider()->maximum(), 0);
    EXPECT_EQ(controls.timeLabel()->text(), QStringLiteral("00:00:00"));
    // Stopped controls keep their slider where it is; the label still follows.
    player.reportPosition(1000);
    EXPECT_EQ(controls.positionSlider()->value(), 0);
    EXPECT_EQ(controls.timeLabel()->text(), QStringLiteral("00:00:01"));
    player.reportPosition(24 * 3600 * 1000);
    EXPECT_EQ(controls.timeLabel()->text(), QString());

    player.calls.clear();
    emit controls.skipForwards();
    EXPECT_EQ(player.calls, (Calls{"open clip.mov", "play", "seek by 5000"}));
    player.calls.clear();
    emit controls.skipBackwards();
    EXPECT_EQ(player.calls, Calls{"seek by -5000"});
}

TEST(MediaController, MediaThatCannotBeOpenedLeavesTheControlsStopped)
{
    ControlsWidget controls;
    FakePlayer player(5000, &controls);
    player.playMedia(QStringLiteral("bad"));
    EXPECT_EQ(player.calls, Calls{"open bad"});
    EXPECT_EQ(controls.state(), ControlsWidget::Stopped);
    EXPECT_EQ(controls.positionSlider()->maximum(), 0);
    EXPECT_FALSE(controls.stopButton()->isEnabled());

    // The same through the lazy open after a stop.
    emit controls.stopped();
    player.calls.clear();
    emit controls.playClicked();
    EXPECT_EQ(player.calls, Calls{"open bad"});
    EXPECT_EQ(controls.state(), ControlsWidget::Stopped);

    player.calls.clear();
    player.playMedia(QStringLiteral("good.wav"));
    EXPECT_EQ(player.calls, (Calls{"open good.wav", "play"}));
    EXPECT_EQ(controls.state(), ControlsWidget::Playing);
    EXPECT_FALSE(player.isLoadPending());
}

TEST(MediaController, DraggingPausesSeeksAndResumes)
{
    ControlsWidget controls;
    controls.resize(400, 30);
    controls.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controls));
    FakePlayer player(5000, &controls);
    player.playMedia(QStringLiteral("clip.mov"));
    player.calls.clear();

    QSignalSpy grabbed(&controls, &ControlsWidget::positionControlGrabbed);
    QAbstractSlider* slider = controls.positionSlider();
    slider->setSliderDown(true);
    ASSERT_EQ(grabbed.count(), 1);
    EXPECT_TRUE(controls.isPositionGrabbed());
    slider->setSliderPosition(1000);
    slider->setSliderPosition(2000);
    // The position reported meanwhile does not move the held slider, and the end is ignored.
    player.reportPosition(100);
    EXPECT_EQ(slider->sliderPosition(), 2000);
    player.mediaFinished();
    slider->setSliderDown(false);
    EXPECT_EQ(player.calls, (Calls{"pause", "seek to 1000", "seek to 2000", "play"}));
    EXPECT_FALSE(player.isPositionGrabbed());

    // Held while paused: no resume on release.
    emit controls.pauseClicked();
    player.calls.clear();
    slider->setSliderDown(true);
    slider->setSliderPosition(3000);
    slider->setSliderDown(false);
    EXPECT_EQ(player.calls, (Calls{"seek to 3000"}));

    // The end of the media: back to the start, paused, or again when looping.
    player.calls.clear();
    emit controls.playClicked();
    player.mediaFinished();
    EXPECT_EQ(player.calls, (Calls{"play", "seek to 0", "pause"}));
    EXPECT_EQ(controls.state(), ControlsWidget::Paused);
    player.calls.clear();
    player.looping() = true;
    player.mediaFinished();
    EXPECT_EQ(player.calls, (Calls{"seek to 0", "play"}));
}

TEST(MediaControls, ButtonsFollowPositionAndDuration)
{
    ControlsWidget controls(nullptr, false);
    EXPECT_EQ(controls.stopButton(), nullptr);
    QSignalSpy moved(&controls, &ControlsWidget::positionControlMoved);
    controls.setDuration(10000);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_TRUE(controls.skipForwardsButton()->isEnabled());
    EXPECT_FALSE(controls.skipBackwardsButton()->isEnabled());
    controls.setPlaying();
    controls.setPosition(10000);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_FALSE(controls.skipForwardsButton()->isEnabled());
    EXPECT_TRUE(controls.skipBackwardsButton()->isEnabled());
    controls.setDuration(0);
    EXPECT_TRUE(controls.skipForwardsButton()->isEnabled()); // no known end
}
