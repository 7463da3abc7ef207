#include "archive/BinaryStream.h"
#include "archive/Directory.h"
#include "archive/ObjectBase.h"

#include "StreamTestHelpers.h"
#include "TestClasses.h"
#include "testsupport/Golden.h"

#include <QtCore/QBuffer>

#include <gtest/gtest.h>

#include <algorithm>

using TestSupport::hexBytes;

namespace {

QByteArray toBytes(const std::function<void(OutStream&)>& body)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out(780);
    out.setDevice(&buffer);
    body(out);
    return data;
}

void fromBytes(const QByteArray& data, const std::function<void(InStream&)>& body)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&buffer);
    in.setVersion(780);
    body(in);
    in.checkRead();
}

TEST(ObjectBase, FreshObjectHasNoIdAndNoClone)
{
    const Archive::ObjectBase object;
    EXPECT_EQ(object.objectId, 0xFFFFFFFFu);
    EXPECT_EQ(object.typeId(), 52u);
    EXPECT_EQ(object.clone(), nullptr);
    EXPECT_TRUE(toBytes([&](OutStream& out) { object.write(out); }).isEmpty());
}

TEST(ObjectBase, CopiesHaveNoIdAndAssignmentKeepsTheTargetsId)
{
    ArchiveTest::ColourTag stored(0x102030);
    stored.objectId = 7;
    const ArchiveTest::ColourTag copy(stored);
    EXPECT_EQ(copy.objectId, Archive::INVALID_OBJECT);
    EXPECT_EQ(copy.colour, 0x102030u);
    std::unique_ptr<Archive::ObjectBase> cloned(stored.clone());
    EXPECT_EQ(cloned->objectId, Archive::INVALID_OBJECT);
    ArchiveTest::ColourTag other;
    other.objectId = 3;
    other = stored;
    EXPECT_EQ(other.objectId, 3u);
    EXPECT_EQ(other.colour, 0x102030u);
}

TEST(ObjectTag, OrderAndEquality)
{
    using Archive::ObjectTag;
    std::vector<ObjectTag> tags{{1, 0, 0}, {0, 10, 12}, {0, 10, 5}, {0, 0xFFFFFFFF, 0}};
    std::sort(tags.begin(), tags.end());
    const std::vector<ObjectTag> expected{{0, 10, 5}, {0, 10, 12}, {0, 0xFFFFFFFF, 0}, {1, 0, 0}};
    EXPECT_EQ(tags, expected);
    EXPECT_TRUE(ObjectTag(0, 10, 5) < ObjectTag(0, 10, 12));
    EXPECT_FALSE(ObjectTag(0, 10, 5) < ObjectTag(0, 10, 5));
    EXPECT_NE(ObjectTag(0, 10, 5), ObjectTag(0, 10, 6));
}

TEST(ObjectTag, StoredAsArrayObjectDatabase)
{
    const Archive::ObjectTag made;
    EXPECT_BYTES_EQ(toBytes([&](OutStream& out) { made.write(out); }),
                    hexBytes("FF FF FF FF FF FF FF FF FF FF FF FF"));
    const Archive::ObjectTag tag(1, 2, 3);
    const QByteArray bytes = toBytes([&](OutStream& out) { tag.write(out); });
    EXPECT_BYTES_EQ(bytes, hexBytes("00 00 00 02 00 00 00 03 00 00 00 01"));
    Archive::ObjectTag read;
    fromBytes(bytes, [&](InStream& in) { read.read(in); });
    EXPECT_EQ(read, tag);
}

TEST(ArchiveDirectory, EmptyDirectoryRecords)
{
    const ArchiveTest::TriggerDirectory directory;
    EXPECT_EQ(directory.typeId(), 170u);
    EXPECT_BYTES_EQ(toBytes([&](OutStream& out) { directory.write(out); }),
                    hexBytes("00 34  00 35  00 08 00 00 00 00  00 08 00 00 00 00"));
}

TEST(ArchiveDirectory, WritesBothViewsInRisingOrderAndReadsThemBack)
{
    ArchiveTest::TriggerDirectory directory;
    ASSERT_TRUE(directory.assign(7, 1.5));
    ASSERT_TRUE(directory.assign(2, 3));
    EXPECT_FALSE(directory.assign(9, 3)); // taken by object 2
    const QByteArray bytes = toBytes([&](OutStream& out) { directory.write(out); });
    EXPECT_BYTES_EQ(bytes, hexBytes("00 34 00 35"
                                    "00 08 00 00 00 02"
                                    "3F F8 00 00 00 00 00 00 00 00 00 07"
                                    "40 08 00 00 00 00 00 00 00 00 00 02"
                                    "00 08 00 00 00 02"
                                    "00 00 00 02 40 08 00 00 00 00 00 00"
                                    "00 00 00 07 3F F8 00 00 00 00 00 00"));

    ArchiveTest::TriggerDirectory read;
    read.assign(100, 100);
    fromBytes(bytes, [&](InStream& in) { read.read(in); });
    EXPECT_EQ(read.byNumber(), directory.byNumber());
    EXPECT_EQ(read.byObject(), directory.byObject());

    std::unique_ptr<Archive::ObjectBase> copy(directory.clone());
    auto& copied = dynamic_cast<ArchiveTest::TriggerDirectory&>(*copy);
    EXPECT_EQ(copied.objectId, Archive::INVALID_OBJECT);
    EXPECT_EQ(copied.byNumber(), directory.byNumber());
}

// Stored maps that disagree are repaired so that numbers and objects pair one to one.
TEST(ArchiveDirectory, DisagreeingMapsAreRepaired)
{
    // byNumber: 1 -> 5, 2 -> 5, NaN -> 6; byObject: 9 -> 4.
    const QByteArray bytes = hexBytes("00 34 00 35"
                                      "00 08 00 00 00 03"
                                      "3F F0 00 00 00 00 00 00 00 00 00 05"
                                      "40 00 00 00 00 00 00 00 00 00 00 05"
                                      "7F F8 00 00 00 00 00 00 00 00 00 06"
                                      "00 08 00 00 00 01"
                                      "00 00 00 09 40 10 00 00 00 00 00 00");
    ArchiveTest::TriggerDirectory read;
    fromBytes(bytes, [&](InStream& in) { read.read(in); });
    EXPECT_EQ(read.byNumber(), (std::map<double, quint32>{{1.0, 5}}));
    EXPECT_EQ(read.byObject(), (std::map<quint32, double>{{5, 1.0}}));
}

TEST(DirectoryBase, AssignReleaseAndLookups)
{
    DirectoryBase d;
    EXPECT_TRUE(d.assign(1, 10));
    EXPECT_TRUE(d.assign(1, 11)); // moves object 1 to 11
    EXPECT_FALSE(d.contains(10));
    EXPECT_EQ(d.objectFor(11), 1u);
    EXPECT_EQ(d.numberOf(1), 11.0);
    EXPECT_EQ(d.objectFor(10), Archive::INVALID_OBJECT);
    EXPECT_TRUE(d.release(1));
    EXPECT_FALSE(d.release(1));
    EXPECT_TRUE(d.byNumber().empty());
    EXPECT_FALSE(d.numberOf(1).has_value());
}

} // namespace
