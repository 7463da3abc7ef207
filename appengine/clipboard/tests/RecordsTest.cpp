// The plain data-stream records: the timeline element list's order and stream form, reading a
// clipboard without timeline data, and the drag records of static scenes, custom presets and
// media clips (keys of other arrays, reserved values, unknown resources).

#include "appengine/clipboard/tests/ClipboardTestSupport.h"

#include "model/ObjectFolder.h"
#include "programming/CustomPreset.h"
#include "programming/StaticScene.h"
#include "testsupport/Golden.h"

#include <QtCore/QDataStream>

#include <gtest/gtest.h>

using namespace ClipboardTest;
using TestSupport::hexBytes;

namespace {

TimelineElementList::Element element(qint32 index, qint32 firstRow, qint32 start)
{
    TimelineElementList::Element e;
    e.index = index;
    e.rowOffsets = {firstRow, firstRow + 1};
    e.content = QByteArray("\x01\x02", 2);
    e.startTime = start;
    e.endTime = start + 1000;
    e.label = QStringLiteral("L");
    return e;
}

TEST(TimelineElementListTest, KeepsRowThenTimeOrderWithEqualOnesFirst)
{
    TimelineElementList list;
    list.add(element(1, 2, 100));
    list.add(element(2, 1, 500));
    list.add(element(3, 2, 100)); // equal in both keys to element 1: goes before it
    list.add(element(4, 2, 50));
    std::vector<qint32> order;
    for (const auto& e : list.elements)
        order.push_back(e.index);
    EXPECT_EQ(order, (std::vector<qint32>{2, 4, 3, 1}));
}

TEST(TimelineElementListTest, StreamFormAndDamagedCounts)
{
    TimelineElementList list;
    list.baseRow = 3;
    list.sourceTimeline = 9;
    list.add(element(7, 0, 0));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        list.write(out);
    }
    EXPECT_BYTES_EQ(bytes, hexBytes(R"(00 00 00 03  00 00 00 09  00 01
        00 00 00 07  00 02 00 00 00 00 00 00 00 01  00 00 00 02 01 02
        00 00 00 00  00 00 03 E8  00 00 00 00  00 00 00 00  00 00 00 02 00 4C)"));
    TimelineElementList read;
    QDataStream in(bytes);
    ASSERT_TRUE(read.read(in));
    EXPECT_EQ(read, list);

    QByteArray damaged = bytes;
    damaged.replace(14, 2, hexBytes("FF FF")); // 65535 row offsets in a few bytes
    QDataStream bad(damaged);
    EXPECT_FALSE(read.read(bad));
}

class DragRecords : public Project {};

TEST_F(DragRecords, OnlyAKeyOfTheRecordsOwnArrayFillsIt)
{
    StaticScene scene;
    scene.userObjectId = UserObjectId(1, QStringLiteral("Warm"));
    add(StaticScene::ArrayId, scene, 0);
    CustomPreset preset;
    preset.setUserName(QStringLiteral("Sparkle"));
    preset.source = QStringLiteral("return 1");
    add(CustomPreset::ArrayId, preset, 0);
    MediaClip clip;
    clip.setUserName(QStringLiteral("Clip"));
    clip.setResourceUuid(QUuid::createUuid()); // not known to any resource manager
    add(MediaClipDragRecord::ArrayId, clip, 0);

    StaticSceneDragRecord s;
    s.name = QStringLiteral("unchanged");
    EXPECT_FALSE(s.fill(0, CustomPreset::ArrayId, 0));
    EXPECT_EQ(s.name, QStringLiteral("unchanged"));
    ASSERT_TRUE(s.fill(0, StaticScene::ArrayId, 0));
    EXPECT_EQ(s.name, QStringLiteral("Warm"));
    EXPECT_EQ(s.look.left(2), hexBytes("00 AD")); // the look's record, tag 173
    Look look;
    EXPECT_TRUE(s.readLook(look));

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        s.write(out);
    }
    // name, look, then the two reserved values: zero.
    const int reserved = 4 + 2 * 4 + 4 + s.look.size();
    EXPECT_BYTES_EQ(bytes.mid(reserved, 5), hexBytes("00 00 00 00 00"));
    StaticSceneDragRecord back;
    QDataStream in(bytes);
    ASSERT_TRUE(back.read(in));
    EXPECT_EQ(back.objectIndex, 0);

    CustomPresetDragRecord p;
    EXPECT_FALSE(p.fill(0, StaticScene::ArrayId, 0));
    ASSERT_TRUE(p.fill(0, CustomPreset::ArrayId, 0));
    EXPECT_EQ(p.script, QStringLiteral("return 1"));

    MediaClipDragRecord m;
    EXPECT_FALSE(m.fill(0, CustomPreset::ArrayId, 0));
    ASSERT_TRUE(m.fill(0, MediaClipDragRecord::ArrayId, 0));
    EXPECT_EQ(m.name, QStringLiteral("Clip"));
    EXPECT_TRUE(m.resourcePath.isEmpty());
}

TEST_F(DragRecords, ReadingTimelineElementsWithoutTimelineDataLeavesForeignAlone)
{
    TimelineElementList list;
    bool foreign = true;
    EXPECT_FALSE(clipboard->readTimelineElements(list, foreign));
    EXPECT_TRUE(foreign);

    list.add(element(1, 0, 0));
    clipboard->copyTimelineElements(list);
    TimelineElementList read;
    foreign = true;
    ASSERT_TRUE(clipboard->readTimelineElements(read, foreign));
    EXPECT_FALSE(foreign);
    EXPECT_EQ(read, list);
    clipboard->deactivate();
    clipboard->activate();
    ASSERT_TRUE(clipboard->readTimelineElements(read, foreign));
    EXPECT_TRUE(foreign);
}

} // namespace
