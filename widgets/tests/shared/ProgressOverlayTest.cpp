// The progress overlay's show and hide rules, its handler (also from a worker thread), and the
// looping indicator's delay.

#include "SharedWidgetsFixture.h"

#include "nimbet_core/ProgressHandler.h"
#include "nimbet_widgets/popover/Popover.h"
#include "widgets/ProgressOverlayWidget.h"

#include <QtCore/QThread>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include <memory>
#include <thread>

namespace {

class ProgressOverlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = std::make_unique<QWidget>();
        view->resize(500, 400);
        overlay = new ProgressOverlayWidget(view.get());
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void TearDown() override
    {
        Popover::closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::unique_ptr<QWidget> view;
    ProgressOverlayWidget* overlay = nullptr;
};

} // namespace

TEST_F(ProgressOverlay, ShowsWhileWorkRemainsAndHidesWhenDone)
{
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(overlay->title(), QStringLiteral("Please wait..."));
    overlay->setProgress(0, 0);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->progressBar()->maximum(), 0) << "0 of 0 is a busy bar";
    EXPECT_EQ(overlay->size(), view->size());

    overlay->setProgress(5, 3);
    EXPECT_TRUE(overlay->isVisible()) << "more done than total changes nothing";
    overlay->setProgress(1, 1);
    EXPECT_FALSE(overlay->isVisible());
    overlay->setProgress(5, 3);
    EXPECT_FALSE(overlay->isVisible());
    overlay->setProgress(2, 10);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->progressBar()->value(), 2);

    view->resize(640, 480);
    EXPECT_EQ(overlay->size(), QSize(640, 480));
}

TEST_F(ProgressOverlay, CountsBeyondTheBarsRangeKeepTheirRatio)
{
    const uint64_t total = uint64_t(1) << 40;
    overlay->setProgress(total / 4, total);
    EXPECT_TRUE(overlay->isVisible());
    const QProgressBar* bar = overlay->progressBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_NEAR(double(bar->value()) / bar->maximum(), 0.25, 1e-6);
    overlay->setProgress(total, total);
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(ProgressOverlay, TextsCancelAndAGivenBar)
{
    QSignalSpy canceled(overlay, &ProgressOverlayWidget::canceled);
    overlay->setText(QStringLiteral("Initialising security"), QStringLiteral("Waiting..."));
    EXPECT_EQ(overlay->title(), QStringLiteral("Initialising security"));
    EXPECT_EQ(overlay->detail(), QStringLiteral("Waiting..."));
    overlay->setProgress(0, 0);
    overlay->cancelButton()->click();
    EXPECT_EQ(canceled.count(), 1);
    overlay->setCancelVisible(false);
    EXPECT_FALSE(overlay->isCancelVisible());

    auto* bar = new QProgressBar;
    ProgressOverlayWidget own(bar, view.get());
    EXPECT_EQ(own.progressBar(), bar);
    EXPECT_EQ(bar->parentWidget(), &own);
}

TEST_F(ProgressOverlay, ShowingClosesPopoversOfTheCoveredViewOnly)
{
    auto* anchor = new QPushButton(view.get());
    anchor->setGeometry(10, 10, 60, 24);
    anchor->show();
    QWidget content;
    ASSERT_TRUE(Popover::show(&content, anchor, anchor->rect(), Qt::BottomEdge, false).isOpen());

    QWidget other;
    other.resize(300, 300);
    auto* otherAnchor = new QPushButton(&other);
    otherAnchor->setGeometry(10, 10, 60, 24);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QWidget otherContent;
    // The other window's popover lies on top of the view's.
    const Popover::Handle kept = Popover::show(&otherContent, otherAnchor, otherAnchor->rect(), Qt::BottomEdge, false);
    ASSERT_TRUE(kept.isOpen());

    QMenu menu(view.get());
    menu.addAction(QStringLiteral("item"));
    menu.popup(view->mapToGlobal(QPoint(50, 50)));
    ASSERT_TRUE(menu.isVisible());

    overlay->setProgress(0, 0);
    EXPECT_FALSE(menu.isVisible()) << "a popup of the covered view goes";
    EXPECT_FALSE(content.isVisible()) << "a popover anchored in the covered view goes";
    EXPECT_TRUE(kept.isOpen()) << "another window's popover stays";
    EXPECT_TRUE(otherContent.isVisible());
}

TEST_F(ProgressOverlay, HandlerReportsReachTheOverlayAlsoFromAWorker)
{
    {
        std::unique_ptr<ProgressHandler> handler = overlay->progressHandler();
        handler->setTitle(QStringLiteral("Uploading"));
        handler->beginStage(4);
        handler->setProgress(1);
        QTRY_VERIFY(overlay->isVisible());
        EXPECT_GT(overlay->progressBar()->maximum(), 0);
        handler->endStage();
    }
    QTRY_VERIFY(!overlay->isVisible());

    // From a worker: the reports are handed to the GUI thread.
    std::atomic<bool> workerOnGuiThread{true};
    QThread* guiThread = QThread::currentThread();
    std::thread worker([&] {
        std::unique_ptr<ProgressHandler> handler = overlay->progressHandler();
        workerOnGuiThread = QThread::currentThread() == guiThread;
        handler->beginStage(10);
        handler->setProgress(3);
        handler->setDetail(QStringLiteral("from the worker"));
        handler->flushMessage();
        // The handler is left open: the last report stays 3 of 10.
    });
    worker.join();
    EXPECT_FALSE(workerOnGuiThread);
    QTRY_VERIFY(overlay->isVisible());
    QTRY_COMPARE(overlay->detail(), QStringLiteral("from the worker"));
}

TEST(LoopingProgress, AShortWaitShowsNoSpinnerAndALongOneSpins)
{
    QWidget window;
    window.resize(100, 100);
    auto* spinner = new LoopingProgressWidget(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(spinner->sizeHint(), QSize(18, 18));
    EXPECT_FALSE(spinner->isVisible());

    int shows = 0;
    struct ShowCounter : QObject {
        int* count;
        explicit ShowCounter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Show)
                ++*count;
            return false;
        }
    } counter(&shows);
    spinner->installEventFilter(&counter);

    // A 400 ms wait: busy, then done before the delay ends.
    spinner->setBusy(true);
    QTimer done;
    done.setSingleShot(true);
    QSignalSpy doneSpy(&done, &QTimer::timeout);
    QObject::connect(&done, &QTimer::timeout, spinner, [spinner] { spinner->setBusy(false); });
    done.start(400);
    ASSERT_TRUE(doneSpy.wait(2000));
    QTimer after;
    after.setSingleShot(true);
    QSignalSpy afterSpy(&after, &QTimer::timeout);
    after.start(300); // past the 500 ms the delay would have taken
    ASSERT_TRUE(afterSpy.wait(2000));
    EXPECT_EQ(shows, 0);
    EXPECT_FALSE(spinner->isVisible());

    spinner->setBusy(true);
    QTRY_VERIFY_WITH_TIMEOUT(spinner->isVisible(), 3000);
    EXPECT_TRUE(spinner->isAnimating());
    const int first = spinner->progress();
    QTRY_VERIFY(spinner->progress() != first);
    spinner->setBusy(false);
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_FALSE(spinner->isAnimating());
}
