#include "nimbet_core/ProgressHandler.h"

#include "testsupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Report = std::pair<uint64_t, uint64_t>;
using Reports = std::vector<Report>;

// A clock the test moves by hand.
std::chrono::steady_clock::time_point g_fakeNow;
std::chrono::steady_clock::time_point fakeNow()
{
    return g_fakeNow;
}

struct Recorder {
    Reports progress;
    std::vector<std::pair<QString, QString>> messages;

    static void onProgress(uint64_t done, uint64_t total, void* self)
    {
        static_cast<Recorder*>(self)->progress.emplace_back(done, total);
    }
    static void onMessage(const QString& title, const QString& detail, void* self)
    {
        static_cast<Recorder*>(self)->messages.emplace_back(title, detail);
    }
};

struct Fixture {
    Recorder recorder;
    ProgressHandler handler{&Recorder::onProgress, &Recorder::onMessage, &recorder};
    Fixture()
    {
        g_fakeNow = std::chrono::steady_clock::time_point(std::chrono::hours(1));
        handler.setTimeSource(&fakeNow);
    }
    Report last() const { return recorder.progress.empty() ? Report{~0ull, ~0ull} : recorder.progress.back(); }
};

TEST(ProgressHandler, WeightedStageOfASave)
{
    Fixture f;
    f.handler.beginStage(std::vector<uint64_t>{90, 10}, 0);
    EXPECT_EQ(f.last(), Report(0, 100));
    f.handler.setProgress(1);
    EXPECT_EQ(f.last(), Report(90, 100));
    f.handler.beginStage(4, 0);  // inside step 1: nothing new at 0 %
    f.handler.endStage();
    f.handler.endStage();
    EXPECT_EQ(f.recorder.progress, (Reports{{0, 100}, {90, 100}, {100, 100}}));
    EXPECT_EQ(f.handler.depth(), 0);
}

TEST(ProgressHandler, NestedFigures)
{
    struct Case {
        const char* name;
        std::function<void(ProgressHandler&)> steps;
        Report expected;
    };
    const Case cases[] = {
        {"plain stage inside a weighted one",
         [](ProgressHandler& h) {
             h.beginStage(std::vector<uint64_t>{90, 10}, 0);
             h.beginStage(4, 0);
             h.setProgress(2);
         },
         {180, 400}},
        {"two plain stages",
         [](ProgressHandler& h) {
             h.beginStage(4, 0);
             h.setProgress(2);
             h.beginStage(5, 0);
             h.setProgress(3);
         },
         {13, 20}},
        {"three levels",
         [](ProgressHandler& h) {
             h.beginStage(std::vector<uint64_t>{90, 10}, 0);
             h.beginStage(4, 0);
             h.setProgress(2);
             h.beginStage(5, 0);
             h.setProgress(3);
         },
         {1170, 2000}},
        {"weighted inside plain",
         [](ProgressHandler& h) {
             h.beginStage(4, 0);
             h.setProgress(2);
             h.beginStage(std::vector<uint64_t>{1, 3}, 0);
             h.setProgress(1);
         },
         {9, 16}},
        {"advance is limited to the last step",
         [](ProgressHandler& h) {
             h.beginStage(10, 0);
             h.advance(50);
         },
         {9, 10}},
        {"completed inner stage",
         [](ProgressHandler& h) {
             h.beginStage(4, 0);
             h.setProgress(1);
             h.beginStage(3, 0);
             h.endStage();
         },
         {6, 12}},
    };
    for (const Case& c : cases) {
        Fixture f;
        c.steps(f.handler);
        EXPECT_EQ(f.last(), c.expected) << c.name;
    }
}

TEST(ProgressHandler, PositionRules)
{
    Fixture f;
    f.handler.beginStage(10, 0);
    f.handler.advance(5);
    f.handler.setProgress(0);   // ignored
    f.handler.setProgress(10);  // at the count: ignored
    f.handler.advance(0);       // ignored
    EXPECT_EQ(f.last(), Report(5, 10));
    f.handler.advance(50);
    EXPECT_EQ(f.last(), Report(9, 10));
    const size_t reports = f.recorder.progress.size();
    f.handler.advance(1);  // already at the last step: nothing
    EXPECT_EQ(f.recorder.progress.size(), reports);
    f.handler.endStage();
    EXPECT_EQ(f.last(), Report(10, 10));
    f.handler.endStage();  // empty stack: ignored
    EXPECT_EQ(f.handler.depth(), 0);
}

TEST(ProgressHandler, InnerStagesAtTheEdgesAreNotReported)
{
    Fixture f;
    f.handler.beginStage(2, 0);
    f.handler.beginStage(3, 0);  // inner stage at 0 %: silent
    EXPECT_EQ(f.recorder.progress, (Reports{{0, 2}}));
    f.handler.advance(1);
    EXPECT_EQ(f.last(), Report(1, 6));
    f.handler.endStage();
    EXPECT_EQ(f.last(), Report(3, 6));  // the inner stage's end is the outer's middle
}

TEST(ProgressHandler, StartDelayHoldsBackReports)
{
    Fixture f;
    f.handler.setTitle(QStringLiteral("Saving"));  // no stage, no delay: reported at once
    EXPECT_EQ(f.recorder.messages.size(), 1u);
    f.recorder.messages.clear();

    f.handler.beginStage(10, 1000);
    f.handler.setDetail(QStringLiteral("archive"));
    f.handler.advance(3);
    EXPECT_TRUE(f.recorder.progress.empty());
    EXPECT_TRUE(f.recorder.messages.empty());
    EXPECT_TRUE(f.handler.isWithinDelay());

    g_fakeNow += std::chrono::milliseconds(999);
    f.handler.advance(1);
    EXPECT_TRUE(f.recorder.progress.empty());

    g_fakeNow += std::chrono::milliseconds(1);
    EXPECT_FALSE(f.handler.isWithinDelay());
    f.handler.advance(1);
    EXPECT_EQ(f.recorder.progress, (Reports{{5, 10}}));
    ASSERT_EQ(f.recorder.messages.size(), 1u);
    EXPECT_EQ(f.recorder.messages[0], std::make_pair(QStringLiteral("Saving"), QStringLiteral("archive")));
}

TEST(ProgressHandler, InnerStagesKeepTheOuterDelay)
{
    Fixture f;
    f.handler.beginStage(10, 1000);
    f.handler.beginStage(2, 0);
    f.handler.advance(1);
    EXPECT_TRUE(f.recorder.progress.empty());
    g_fakeNow += std::chrono::seconds(1);
    f.handler.endStage();
    EXPECT_EQ(f.last(), Report(2, 20));
}

TEST(ProgressHandler, SetDelayOnlyWithOneStage)
{
    Fixture f;
    f.handler.beginStage(4, 0);
    f.handler.setDelay(500);
    EXPECT_TRUE(f.handler.isWithinDelay());
    f.handler.beginStage(2, 0);
    g_fakeNow += std::chrono::milliseconds(600);
    f.handler.setDelay(10000);  // two stages open: ignored
    EXPECT_FALSE(f.handler.isWithinDelay());
}

TEST(ProgressHandler, IndeterminateStage)
{
    Fixture f;
    f.handler.beginIndeterminateStage(0);
    f.handler.beginStage(5, 0);
    f.handler.beginStage(std::vector<uint64_t>{1, 2}, 0);
    f.handler.beginStage(3, 0);
    EXPECT_EQ(f.handler.depth(), 1);
    f.handler.advance(1);
    f.handler.advance(1);
    EXPECT_EQ(f.last(), Report(2, 0));
    f.handler.setProgress(7);  // any position while indeterminate
    EXPECT_EQ(f.last(), Report(7, 0));
    f.handler.setProgress(2);
    for (int i = 0; i < 3; ++i)
        f.handler.endStage();
    EXPECT_EQ(f.handler.depth(), 1);
    EXPECT_EQ(f.last(), Report(2, 0));
    f.handler.endStage();
    EXPECT_EQ(f.last(), Report(2, 2));
    EXPECT_EQ(f.handler.depth(), 0);
}

TEST(ProgressHandler, MissingCallbacks)
{
    Recorder recorder;
    {
        ProgressHandler noMessages(&Recorder::onProgress, nullptr, &recorder);
        noMessages.setTitle(QStringLiteral("t"));
        noMessages.beginStage(2, 0);
        noMessages.advance(1);
        noMessages.endStage();
        EXPECT_EQ(recorder.progress, (Reports{{0, 2}, {1, 2}, {2, 2}}));
    }
    recorder.progress.clear();
    {
        ProgressHandler noProgress(nullptr, &Recorder::onMessage, &recorder);
        noProgress.beginStage(2, 0);
        EXPECT_EQ(noProgress.depth(), 0);
        noProgress.setDetail(QStringLiteral("d"));
        EXPECT_EQ(noProgress.detail(), QStringLiteral("d"));
        EXPECT_EQ(recorder.messages.size(), 1u);
        noProgress.setMessagesSuspended(true);
        noProgress.setTitle(QStringLiteral("t"));
        EXPECT_EQ(noProgress.title(), QStringLiteral("t"));
        EXPECT_EQ(recorder.messages.size(), 1u);
    }
}

TEST(ProgressHandler, DestroyedWithOpenStagesReportsCompletion)
{
    Recorder recorder;
    {
        ProgressHandler handler(&Recorder::onProgress, nullptr, &recorder);
        handler.beginStage(3, 0);
        handler.beginStage(3, 0);
        recorder.progress.clear();
    }
    EXPECT_EQ(recorder.progress, (Reports{{1, 1}}));
}

// Deep nesting of large stages must neither overflow nor lose the fraction.
TEST(ProgressHandler, DeepWeightedStagesKeepTheirProportion)
{
    Fixture f;
    const uint64_t big = uint64_t(1) << 40;
    f.handler.beginStage(std::vector<uint64_t>{big, big, big, big}, 0);
    f.handler.setProgress(2);
    for (int level = 0; level < 5; ++level) {
        f.handler.beginStage(std::vector<uint64_t>{big, big}, 0);
        f.handler.setProgress(1);
    }
    const Report r = f.last();
    ASSERT_NE(r.second, 0u);
    // 2/4 + 1/4 * (1/2 + 1/4 + 1/8 + 1/16 + 1/32)
    const double expected = 0.5 + 0.25 * (1.0 - 1.0 / 32);
    EXPECT_NEAR(static_cast<double>(r.first) / static_cast<double>(r.second), expected, 1e-9);

    Fixture g;
    g.handler.beginStage(std::vector<uint64_t>{~uint64_t(0), ~uint64_t(0)}, 0);
    g.handler.setProgress(1);
    EXPECT_NEAR(static_cast<double>(g.last().first) / static_cast<double>(g.last().second), 0.5, 1e-9);
}

TEST(ProgressHandler, CancellationFlagIsShared)
{
    Fixture f;
    EXPECT_FALSE(f.handler.isCancelRequested());
    auto shared = std::make_shared<std::atomic<bool>>(false);
    f.handler.setCancelFlag(shared);
    // A nested operation sees the same flag as the outermost caller, from any thread.
    std::thread canceller([&] { f.handler.requestCancel(); });
    canceller.join();
    EXPECT_TRUE(shared->load());
    EXPECT_TRUE(f.handler.isCancelRequested());
    shared->store(false);
    EXPECT_FALSE(f.handler.isCancelRequested());
    shared->store(true);
    f.handler.clearCancel();
    EXPECT_FALSE(shared->load());
}

TEST(ProgressHandler, RunStepsAdvancesAndClosesOnThrow)
{
    Fixture f;
    std::vector<int> ran;
    runProgressSteps(&f.handler, {[&] { ran.push_back(1); }, [&] { ran.push_back(2); }, [&] { ran.push_back(3); }});
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(f.recorder.progress, (Reports{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(f.handler.depth(), 0);

    f.recorder.progress.clear();
    f.handler.beginStage(2, 0);
    EXPECT_THROW(runProgressSteps(&f.handler, {[] {}, [] { throw std::runtime_error("step"); }}), std::runtime_error);
    EXPECT_EQ(f.handler.depth(), 1);
    EXPECT_THROW(runProgressSteps(&f.handler, {std::function<void()>()}), std::bad_function_call);
    EXPECT_EQ(f.handler.depth(), 1);

    runProgressSteps(&f.handler, {});
    EXPECT_EQ(f.handler.depth(), 1);
    ran.clear();
    runProgressSteps(nullptr, {[&] { ran.push_back(9); }});
    EXPECT_EQ(ran, (std::vector<int>{9}));
}

} // namespace
