// The row layout of a real Timeline-mode row list: section tops and gaps, hits in rows and gaps,
// the audio section pinned to the viewport's bottom, and the walk that paints rows.

#include "browser/BrowserModelProxy.h"
#include "browser/BrowserRowGeometry.h"
#include "browser/BrowserRowHeight.h"
#include "browser/tests/BrowserTestSupport.h"

#include "model/GuiFeatures.h"

#include <QtGui/QWheelEvent>

using namespace BrowserTest;

namespace {

// One item of a walk: a gap band or a row, at a viewport y.
struct Item {
    bool gap;
    qint64 row;
    double y;
    friend bool operator==(const Item&, const Item&) = default;
};
void PrintTo(const Item& item, std::ostream* os)
{
    *os << (item.gap ? "gap " : "row ") << item.row << " at " << item.y;
}

class BrowserGeometry : public BrowserProject {
protected:
    // "All Groups" with one group of ten fixtures (rows 0 to 10, 20 px) and the Audio section
    // with the simulation row (row 11, 40 px).
    void SetUp() override
    {
        BrowserProject::SetUp();
        const quint32 modelId = addBarModel(1, 1);
        std::vector<FixOrGroupKey> members;
        for (int i = 0; i < 10; ++i)
            members.push_back(fixtureKey(addFixture(modelId)));
        group = addGroup(members);
        setMembers(0, {groupKey(group)});
        commit([] { edit<ProjectProperties>(0, 0)->setSimulationAudioEnabled(true); });
        GuiFeatures features;
        features.setFeatureState(BrowserModelProxy::TimelineAudioFeature, GuiFeatures::Enabled);
        m_features.recompute(features);
        activate();
        model->expansion().setExpanded(path({groupKey(0), groupKey(group)}), 0);
        proxy = std::make_unique<BrowserModelProxy>(7, m_features);
        proxy->attach();
        for (int i = 0; i < 4; ++i)
            heights.wheelZoom(QWheelEvent(QPointF(), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton,
                                          Qt::ControlModifier, Qt::NoScrollPhase, false),
                              BrowserRowHeight::AudioClass);
        heights.stopSaving();
    }

    std::vector<Item> walk(int scroll, int viewportHeight) const
    {
        std::vector<Item> items;
        for (BrowserRowWalk w(geometry, scroll, viewportHeight); w.isValid(); w.advance())
            items.push_back({w.isGap(), w.row(), w.y()});
        return items;
    }

    quint32 group = 0;
    BrowserRowHeight heights;
    BrowserRowGeometry geometry{heights};
    std::unique_ptr<BrowserModelProxy> proxy;
};

} // namespace

TEST_F(BrowserGeometry, SectionsGapsAndHits)
{
    ASSERT_EQ(proxy->rowCount(), 12u);
    model->pinAudioRowsAction()->setChecked(false); // a project pins them by default
    EXPECT_EQ(geometry.rebuild(proxy.get()), 271.0); // nothing pinned
    EXPECT_EQ(geometry.pinnedHeight(), 0.0);
    ASSERT_EQ(geometry.sections().size(), 2u);
    EXPECT_EQ(geometry.sections()[1].top, 231.0);
    EXPECT_EQ(geometry.sectionRowHeight(1), 40u);
    EXPECT_EQ(geometry.sectionRowHeight(2), 0u);
    EXPECT_EQ(geometry.rowTop(0), 1.0);
    EXPECT_EQ(geometry.rowTop(10), 201.0);
    EXPECT_EQ(geometry.rowTop(11), 231.0);
    EXPECT_EQ(geometry.rowTop(12), -1.0);
    EXPECT_TRUE(geometry.startsSection(11));
    EXPECT_FALSE(geometry.startsSection(10));

    // In the gap: no row, or the next section's first row.
    const auto inGap = geometry.hitTest(225, false);
    EXPECT_EQ(inGap.row, -1);
    const auto snapped = geometry.hitTest(225, true);
    EXPECT_EQ(snapped.row, 11);
    EXPECT_EQ(snapped.section, 1);
    EXPECT_EQ(snapped.rowTop, 231);
    EXPECT_EQ(snapped.rowHeight, 40);
    // In a row, above the first row, below the last.
    const auto hit = geometry.hitTest(56, false);
    EXPECT_EQ(hit.row, 2);
    EXPECT_EQ(hit.rowTop, 41);
    EXPECT_DOUBLE_EQ(hit.fraction, 0.75);
    EXPECT_EQ(geometry.hitTest(0.5, false).row, 0);
    EXPECT_EQ(geometry.hitTest(-500, false).row, 0);
    EXPECT_EQ(geometry.hitTest(300, true).row, -1);

    // A walk starting at a section's first row shows the gap band above it first.
    EXPECT_EQ(walk(225, 100), (std::vector<Item>{{true, 10, -4.0}, {false, 11, 6.0}}));
}

TEST_F(BrowserGeometry, PinnedAudioRowsStayAtTheBottom)
{
    model->pinAudioRowsAction()->setChecked(true);
    ASSERT_EQ(proxy->pinnedAudioRow(), 11);
    EXPECT_EQ(geometry.rebuild(proxy.get()), 221.0);
    EXPECT_EQ(geometry.pinnedHeight(), 50.0);

    // Taller content than the viewport: the audio row sits at the bottom at every scroll.
    EXPECT_EQ(geometry.contentY(0, 100, 80), 251.0);
    EXPECT_EQ(geometry.contentY(0, 100, 10), 10.0);
    EXPECT_EQ(geometry.hitTest(geometry.contentY(37, 100, 80), false).row, 11);
    EXPECT_EQ(walk(0, 100), (std::vector<Item>{{false, 0, 1.0}, {false, 1, 21.0}, {false, 2, 41.0},
                                               {true, 10, 50.0}, {false, 11, 60.0}}));
    EXPECT_EQ(walk(100, 100), (std::vector<Item>{{false, 4, -19.0}, {false, 5, 1.0}, {false, 6, 21.0},
                                                 {false, 7, 41.0}, {true, 10, 50.0}, {false, 11, 60.0}}));

    // Shorter content: pinning moves nothing.
    EXPECT_EQ(geometry.contentY(0, 400, 300), 300.0);
    const auto items = walk(0, 400);
    ASSERT_EQ(items.size(), 13u);
    EXPECT_EQ(items[11], (Item{true, 10, 221.0}));
    EXPECT_EQ(items[12], (Item{false, 11, 231.0}));
}

TEST_F(BrowserGeometry, EmptyAndMissingProxies)
{
    EXPECT_EQ(geometry.rebuild(nullptr), 0.0);
    EXPECT_EQ(geometry.rowCount(), 0u);
    EXPECT_EQ(geometry.hitTest(10, true).row, -1);
    EXPECT_EQ(geometry.rowTop(0), -1.0);
    EXPECT_TRUE(walk(0, 100).empty());

    BrowserModelProxy empty(2, m_features); // no controller: the composition mode shows nothing
    empty.attach();
    EXPECT_EQ(geometry.rebuild(&empty), 0.0);
    EXPECT_EQ(geometry.totalHeight(), 0.0);
    EXPECT_EQ(geometry.hitTest(0, false).section, -1);
}
