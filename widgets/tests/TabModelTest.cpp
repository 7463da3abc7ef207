// The plain tab model: the signal sequences of every operation, table by table.

#include "widgets/BrevixTabBarModel.h"
#include "widgets/tests/TabModelRecorder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using TabTest::Recorder;
using TabTest::texts;

void fill(BrevixTabBarModel& model, int tabs, int current)
{
    for (int i = 0; i < tabs; ++i)
        model.addTab(QString(QChar(u'a' + i)), i);
    model.setCurrentIndex(current);
}

TEST(TabBarModel, SignalSequences)
{
    struct Case {
        const char* name;
        int tabs;
        int current;
        std::function<void(BrevixTabBarModel&)> action;
        QStringList signalsExpected;
        int currentAfter;
        QString textsAfter;
    };
    const Case cases[] = {
        {"first tab", 0, -1, [](auto& m) { m.addTab(QStringLiteral("x")); }, {"current 0", "count"}, 0, "x"},
        {"second tab", 1, 0, [](auto& m) { m.addTab(QStringLiteral("x")); }, {"count"}, 0, "ax"},
        {"insert before current", 2, 0, [](auto& m) { m.insertTab(0, QStringLiteral("x")); }, {"current 1", "count"}, 1, "xab"},
        {"insert past end appends", 2, 1, [](auto& m) { m.insertTab(9, QStringLiteral("x")); }, {"count"}, 1, "abx"},
        {"remove current last", 3, 2, [](auto& m) { m.removeTab(2); }, {"current 1", "count"}, 1, "ab"},
        {"remove current middle", 3, 1, [](auto& m) { m.removeTab(1); }, {"count"}, 1, "ac"},
        {"remove before current", 3, 2, [](auto& m) { m.removeTab(0); }, {"current 1", "count"}, 1, "bc"},
        {"remove only", 1, 0, [](auto& m) { m.removeTab(0); }, {"current -1", "count"}, -1, ""},
        {"remove out of range", 2, 0, [](auto& m) { m.removeTab(5); }, {}, 0, "ab"},
        {"move over current", 4, 1, [](auto& m) { m.moveTab(0, 2); }, {"current 0", "moved 0 2"}, 0, "bcad"},
        {"move past current", 4, 3, [](auto& m) { m.moveTab(0, 2); }, {"moved 0 2"}, 3, "bcad"},
        {"move current", 4, 1, [](auto& m) { m.moveTab(1, 3); }, {"current 3", "moved 1 3"}, 3, "acdb"},
        {"move back over current", 4, 1, [](auto& m) { m.moveTab(3, 0); }, {"current 2", "moved 3 0"}, 2, "dabc"},
        {"move invalid", 3, 0, [](auto& m) { m.moveTab(0, 3); }, {}, 0, "abc"},
        {"keep one", 3, 0, [](auto& m) { m.removeOtherTabs(0); }, {"current 0", "count"}, 0, "a"},
        {"keep one of one", 1, 0, [](auto& m) { m.removeOtherTabs(0); }, {}, 0, "a"},
        {"clear", 2, 1, [](auto& m) { m.clear(); }, {"current -1", "count"}, -1, ""},
        {"select none", 2, 1, [](auto& m) { m.setCurrentIndex(-1); }, {"current -1"}, -1, "ab"},
        {"select disabled", 2, 0, [](auto& m) { m.setTabEnabled(1, false); m.setCurrentIndex(1); }, {}, 0, "ab"},
        {"select same", 2, 1, [](auto& m) { m.setCurrentIndex(1); }, {}, 1, "ab"},
        {"rename", 2, 0, [](auto& m) { m.setTabText(1, QStringLiteral("z")); m.setTabText(1, QStringLiteral("z")); },
         {"text 1 z"}, 0, "az"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrevixTabBarModel model;
        fill(model, c.tabs, c.current);
        Recorder recorder(model);
        c.action(model);
        EXPECT_EQ(recorder.take(), c.signalsExpected);
        EXPECT_EQ(model.currentIndex(), c.currentAfter);
        EXPECT_EQ(texts(model), c.textsAfter);
    }
    BrevixTabBarModel model;
    fill(model, 2, 0);
    EXPECT_EQ(model.findData(1), 1);
    EXPECT_EQ(model.findData(7), -1);
    EXPECT_FALSE(model.tabData(5).isValid());
    EXPECT_TRUE(model.isTabEnabled(5));
    EXPECT_TRUE(model.tabText(-1).isEmpty());
}

} // namespace
