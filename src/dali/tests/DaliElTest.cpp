#include "dali/DaliEl.h"

#include "archive/BinaryStream.h"
#include "archive/ClassRegistry.h"

#include <QtCore/QBuffer>

#include <gtest/gtest.h>

#include <functional>

namespace {

DaliEl readAt(quint16 version, const std::function<void(OutStream&)>& body)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        BinaryOutStream out(version);
        out.setDevice(&buffer);
        body(out);
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&buffer);
    in.setVersion(version);
    DaliEl el;
    el.read(in);
    in.checkRead();
    EXPECT_TRUE(buffer.atEnd());
    return el;
}

TEST(DaliEl, ValuesDefaultsAndOutput)
{
    DaliEl el;
    EXPECT_EQ(el.value(0), 255);
    EXPECT_EQ(el.value(4), 128);
    EXPECT_EQ(el.value(9), 0);
    EXPECT_EQ(el.outputValue(1, true), 0);
    el.setValue(1, 0);
    EXPECT_EQ(el.outputValue(1, true), 254);
    EXPECT_EQ(el.outputValue(2, false), 254);
    EXPECT_FALSE(el.isLevelOnly());
    DaliEl four;
    four.setValue(4, 3);
    EXPECT_FALSE(four.isLevelOnly());
    DaliEl level;
    level.setValue(0, 10);
    EXPECT_TRUE(level.isLevelOnly());
    level.merge(four);
    EXPECT_EQ(level.value(4), 3);
}

TEST(DaliEl, StoredLayoutsOfEveryVersion)
{
    DaliEl el = readAt(150, [](OutStream& out) { out << quint8(2) << quint8(200) << quint8(90) << quint8(7); });
    EXPECT_EQ(el.value(0), 200);
    EXPECT_EQ(el.value(4), 90);
    EXPECT_EQ(el.fadeCode, 7);
    EXPECT_FALSE(el.flag);

    el = readAt(119, [](OutStream& out) { out << quint8(33) << quint8(255); });
    EXPECT_TRUE(el.isLevelOnly());
    el = readAt(172, [](OutStream& out) { out << quint8(1) << quint8(1) << quint8(2) << quint8(3) << quint8(4); });
    EXPECT_EQ(el.values().size(), 3u);
    el = readAt(172, [](OutStream& out) { out << quint8(9) << quint8(4); });
    EXPECT_TRUE(el.values().empty());

    el = readAt(194, [](OutStream& out) {
        out.openTag(ClassCode::Map, true);
        out << quint32(1) << quint8(5);
        out.openTag(DaliEl::LegacyValueTag, true);
        out << quint8(77) << true;
        out.closeTag(DaliEl::LegacyValueTag);
        out.closeTag(ClassCode::Map);
        out << quint8(3);
    });
    EXPECT_EQ(el.value(5), 77);
    EXPECT_TRUE(el.flag); // channel 5 stored before the flag was

    DaliEl current;
    current.setValue(0, 1);
    current.setValue(6, 2);
    current.fadeCode = 4;
    current.flag = false;
    el = readAt(CurrentStreamVersion, [&](OutStream& out) { current.write(out); });
    EXPECT_EQ(el, current);
}

} // namespace
