// The playback group list and its proxy on a real project: the special row and its three
// faces, appends, removals and the one notification of a rename, through a real transponder.

#include "models/PlaybackGroupModel.h"
#include "models/tests/ModelsTestSupport.h"

#include "programming/StaticScene.h"

#include <gtest/gtest.h>

using namespace ModelsTest;

namespace {

class PlaybackGroups : public Project {
protected:
    void SetUp() override
    {
        Project::SetUp();
        follow(PlaybackGroupModel::ArrayId,
               [](const Archive::ArrayChangeSignal& s) { PlaybackGroupModel::instance()->onArrayChanged(s); });
    }
    void TearDown() override
    {
        PlaybackGroupModel::instance()->deactivateProject();
        Project::TearDown();
    }
    quint32 group(qint32 number, const QString& name, quint32 wanted = Archive::INVALID_OBJECT)
    {
        PlaybackGroup g;
        g.setUserNumber(number);
        g.setUserName(name);
        return put(PlaybackGroupModel::ArrayId, g, wanted);
    }
    static PlaybackGroupModel& model() { return *PlaybackGroupModel::instance(); }
};

TEST_F(PlaybackGroups, TheSpecialRowShowsAsNoneAnyOrNotAtAll)
{
    model().activateProject();
    ASSERT_EQ(model().rowCount(), 1);
    EXPECT_EQ(ids(model()), (std::vector<uint>{0xFFFFFFFFu}));
    PlaybackGroupSortFilterModel proxy;
    proxy.setSourceModel(&model());
    proxy.sort(0);
    EXPECT_EQ(proxy.rowCount(), 0);
    proxy.setFilterFlags(PlaybackGroupSortFilterModel::ShowAny, true);
    EXPECT_EQ(texts(proxy), (QStringList{"Any"}));
    Recorder recorder(&model());
    proxy.setFilterFlags(PlaybackGroupSortFilterModel::ShowNone, true);
    EXPECT_EQ(texts(proxy), (QStringList{"None"}));
    EXPECT_EQ(proxy.filterFlags(), quint32(PlaybackGroupSortFilterModel::ShowNone));
    EXPECT_TRUE(recorder.notices.empty()) << "the source is not reset";
    // Both at once change nothing.
    proxy.setFilterFlags(PlaybackGroupSortFilterModel::ShowNone | PlaybackGroupSortFilterModel::ShowAny, true);
    EXPECT_EQ(proxy.filterFlags(), quint32(PlaybackGroupSortFilterModel::ShowNone));
    proxy.setFilterFlags(PlaybackGroupSortFilterModel::ShowNone, false);
    EXPECT_EQ(proxy.rowCount(), 0);
}

TEST_F(PlaybackGroups, FollowsTheArray)
{
    const quint32 lobby = group(2, QStringLiteral("Lobby"));
    group(1, QString());
    model().activateProject();
    EXPECT_EQ(texts(model()), (QStringList{"None", "2: Lobby", "1: Group 1"}));
    PlaybackGroupSortFilterModel proxy;
    proxy.setSourceModel(&model());
    proxy.setDynamicSortFilter(true);
    proxy.sort(0);
    proxy.setFilterFlags(PlaybackGroupSortFilterModel::ShowNone, true);
    EXPECT_EQ(texts(proxy), (QStringList{"None", "1: Group 1", "2: Lobby"}));

    Recorder recorder(&model());
    // A new group is the last source row; the proxy places it by its text.
    const quint32 atrium = group(10, QStringLiteral("Atrium"));
    EXPECT_EQ(recorder.notices, (std::vector<Notice>{{"insert", 3, 3}}));
    EXPECT_EQ(texts(proxy), (QStringList{"None", "1: Group 1", "2: Lobby", "10: Atrium"}));

    // A rename: one dataChanged; a change that shows nowhere: none.
    recorder.clear();
    change<PlaybackGroup>(PlaybackGroupModel::ArrayId, lobby, [](PlaybackGroup& g) { g.setUserName(QStringLiteral("Hall")); });
    EXPECT_EQ(recorder.notices, (std::vector<Notice>{{"changed", 1, 1}}));
    recorder.clear();
    change<PlaybackGroup>(PlaybackGroupModel::ArrayId, lobby, [](PlaybackGroup& g) { g.setUserName(QStringLiteral("Hall")); });
    EXPECT_TRUE(recorder.notices.empty());

    erase(PlaybackGroupModel::ArrayId, {atrium});
    EXPECT_EQ(recorder.notices, (std::vector<Notice>{{"remove", 3, 3}}));
    EXPECT_EQ(texts(model()), (QStringList{"None", "2: Hall", "1: Group 1"}));

    // A change of an object of another class, or of an id without a row, changes nothing.
    recorder.clear();
    put(PlaybackGroupModel::ArrayId, StaticScene(), 40);
    erase(PlaybackGroupModel::ArrayId, {40});
    EXPECT_TRUE(recorder.notices.empty());

    model().deactivateProject();
    EXPECT_EQ(model().rowCount(), 0);
}

} // namespace
