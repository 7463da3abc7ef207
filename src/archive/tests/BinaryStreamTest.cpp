#include "archive/BinaryStream.h"
#include "archive/Directory.h"
#include "nimbet_core/SystemDateTime.h"

#include "StreamTestHelpers.h"
#include "TestClasses.h"
#include "testsupport/Golden.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TempDir.h"

#include <QtCore/QBuffer>
#include <QtCore/QTimeZone>
#include <QtGui/QColor>
#include <QtGui/QPolygonF>

#include <boost/dynamic_bitset.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using ArchiveTest::failureText;
using TestSupport::hexBytes;

namespace {

const char* const Header = "5C 5C FF 33 5C 5C 33 FF 03 0C FF FF FF FF";

class BinaryStream : public ::testing::Test {
protected:
    // Writes through a file stream of version 780 and returns the file's bytes.
    QByteArray written(const std::function<void(OutStream&)>& body, quint16 version = 780)
    {
        const QString path = dir.filePath(QStringLiteral("out.molt"));
        BinaryOutStream out(version);
        out.open(path);
        body(out);
        out.close();
        return TestSupport::readAll(path);
    }

    QString file(const QByteArray& bytes) { return dir.write(QStringLiteral("in.molt"), bytes); }

    TestSupport::TempDir dir;
};

TEST_F(BinaryStream, WorkedExampleColourTagRecord)
{
    const QByteArray bytes = written([](OutStream& out) {
        const ArchiveTest::ColourTag tag(0x00FF0000);
        out.openTag(758, true);
        tag.write(out);
        out.closeTag(758);
    });
    EXPECT_BYTES_EQ(bytes, hexBytes("5C 5C FF 33 5C 5C 33 FF 03 0C FF FF FF FF 02 F6 00 FF 00 00"));

    BinaryInStream in;
    in.open(file(bytes), 780);
    EXPECT_EQ(in.version(), 780);
    EXPECT_EQ(in.peekTag(), 758);
    std::unique_ptr<Archive::ObjectBase> object(DirectoryTransponderBase::createObject(in.peekTag()));
    in.openTag(758);
    object->read(in);
    in.closeTag(758);
    EXPECT_EQ(static_cast<ArchiveTest::ColourTag&>(*object).colour, 0x00FF0000u);
}

TEST_F(BinaryStream, ValueEncodings)
{
    const struct {
        const char* name;
        std::function<void(OutStream&)> write;
        const char* body;
    } cases[] = {
        {"qint64", [](OutStream& o) { o << qint64(-2); }, "FF FF FF FF FF FF FF FE"},
        {"long -1", [](OutStream& o) { o << long(-1); }, "FF FF FF FF FF FF FF FF"},
        {"ulong max", [](OutStream& o) { o << std::numeric_limits<unsigned long>::max(); },
         "FF FF FF FF FF FF FF FF"},
        {"qint16", [](OutStream& o) { o << qint16(-3); }, "FF FD"},
        {"quint8", [](OutStream& o) { o << quint8(200); }, "C8"},
        {"bool", [](OutStream& o) { o << true << false; }, "01 00"},
        {"float 0.1 as double", [](OutStream& o) { o << 0.1f; }, "3F B9 99 99 A0 00 00 00"},
        {"double", [](OutStream& o) { o << 1.5; }, "3F F8 00 00 00 00 00 00"},
        {"null string", [](OutStream& o) { o << QString(); }, "FF FF FF FF"},
        {"empty string", [](OutStream& o) { o << QString(QLatin1String("")); }, "00 00 00 00"},
        {"string", [](OutStream& o) { o << QStringLiteral("Ab"); }, "00 00 00 04 00 41 00 62"},
        {"null bytes", [](OutStream& o) { o << QByteArray(); }, "FF FF FF FF"},
        {"point", [](OutStream& o) { o << QPoint(1, -1); }, "00 00 00 01 FF FF FF FF"},
        {"rect", [](OutStream& o) { o << QRect(1, 2, 3, 4); }, "00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 05"},
        {"size", [](OutStream& o) { o << QSize(7, 8); }, "00 00 00 07 00 00 00 08"},
        {"uuid", [](OutStream& o) { o << QUuid(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}")); },
         "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF"},
        {"date", [](OutStream& o) { o << QDate(2000, 1, 1); }, "00 00 00 00 00 25 68 59"},
        {"null date", [](OutStream& o) { o << QDate(); }, "80 00 00 00 00 00 00 00"},
        {"time", [](OutStream& o) { o << QTime(0, 0, 1, 5); }, "00 00 03 ED"},
        {"null time", [](OutStream& o) { o << QTime(); }, "FF FF FF FF"},
        {"utc date time", [](OutStream& o) { o << QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC); },
         "00 00 00 00 00 25 68 59 00 00 00 00 01"},
        {"string list", [](OutStream& o) { o << QStringList{QStringLiteral("a")}; }, "00 00 00 01 00 00 00 02 00 61"},
        {"int variant", [](OutStream& o) { o << QVariant(5); }, "00 00 00 02 00 00 00 00 05"},
        {"clipboard code", [](OutStream& o) { o.openTag(0x8001, true); o.closeTag(0x8001); }, "80 01"},
        {"empty bit set", [](OutStream& o) { o << boost::dynamic_bitset<unsigned long>(); }, "00 18 00 00 00 00"},
        {"local date and time", [](OutStream& o) {
             SystemDateTime t;
             t.second = 1; t.minute = 2; t.hour = 3; t.weekday = 4; t.day = 5; t.month = 6; t.year = 26;
             o << t << SystemDateTime();
         }, "00 23 01 02 03 04 05 06 1A  00 23 FF FF FF 07 FF FF FF"},
        {"nine bits", [](OutStream& o) {
             boost::dynamic_bitset<unsigned long> bits(9);
             bits.set(0).set(3).set(8);
             o << bits;
         }, "00 18 00 00 00 09 09 01"},
        {"ten bits", [](OutStream& o) {
             boost::dynamic_bitset<unsigned long> bits(10);
             bits.set(0).set(9);
             o << bits;
         }, "00 18 00 00 00 0A 01 02"},
        {"user tag with flag", [](OutStream& o) { o.openTag(0x8000, true); o.closeTag(0x8000); }, "80 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_BYTES_EQ(written(c.write), hexBytes(Header) + hexBytes(c.body));
    }
}

TEST_F(BinaryStream, EveryValueTypeRoundTrips)
{
    boost::dynamic_bitset<unsigned long> bits(130);
    bits.set(0).set(64).set(129);
    const SystemDateTime someTime = SystemDateTime::fromTimeT(1700000000);
    const QDateTime local(QDate(2026, 3, 29), QTime(2, 30, 15, 250), Qt::LocalTime);
    const QDateTime offset(QDate(1999, 12, 31), QTime(23, 59, 59, 999), Qt::OffsetFromUTC, -3 * 3600 - 1800);
    const QDateTime zoned(QDate(2026, 7, 1), QTime(12, 0), QTimeZone("Europe/Berlin"));
    QVariantMap map{{QStringLiteral("k"), QVariantList{1, QStringLiteral("two"), 3.25, QVariant()}},
                    {QStringLiteral("colour"), QColor(10, 20, 30, 40)},
                    {QStringLiteral("when"), zoned}};
    const QVariantList variants{QVariant(), QVariant(true), QVariant(qint64(-5)), QVariant(2.5f),
                                QVariant(QStringLiteral("text")), QVariant(QByteArray("\0<\xff", 3)),
                                QVariant(map), QVariant(QStringList{QStringLiteral("x"), QString()}),
                                QVariant(QPolygonF({QPointF(1, 2), QPointF(3.5, 4)})),
                                QVariant(QUuid::createUuid()), QVariant(QTime(1, 2, 3, 4))};

    const QString path = dir.filePath(QStringLiteral("all.molt"));
    {
        BinaryOutStream out(780);
        out.open(path);
        out << qint64(std::numeric_limits<qint64>::min()) << qint32(-7) << qint16(-300) << qint8(-5)
            << quint64(std::numeric_limits<quint64>::max()) << quint32(0xDEADBEEF) << quint16(65535)
            << quint8(255) << 0.1f << 3.14159265358979 << true << QStringLiteral("a\nb<c>&\"'") << QString()
            << QPoint(-1, 2) << QPointF(0.1, -1e300) << QByteArray("\0\1<", 3) << QUuid::fromString(
                   QStringLiteral("{12345678-9abc-def0-1234-56789abcdef0}"))
            << local << offset << zoned << QDate(1, 1, 1) << QTime(23, 59, 59, 999) << QRect(-5, -6, 7, 8)
            << QRectF(0.5, 1.5, 2.5, 3.5) << QSize(-1, -1) << QSizeF(1e-9, 2) << QStringList{QStringLiteral("é"), QString()}
            << long(-1) << std::numeric_limits<unsigned long>::max() << bits << someTime;
        for (const QVariant& v : variants)
            out << v;
        out.close();
    }
    BinaryInStream in;
    in.open(path, 780);
    qint64 i64; qint32 i32; qint16 i16; qint8 i8; quint64 u64; quint32 u32; quint16 u16; quint8 u8;
    float f; double d; bool b; QString s1, s2; QPoint p; QPointF pf; QByteArray ba; QUuid uuid;
    QDateTime dt1, dt2, dt3; QDate date; QTime time; QRect r; QRectF rf; QSize sz; QSizeF szf;
    QStringList list; long l; unsigned long ul; boost::dynamic_bitset<unsigned long> bitsIn;
    SystemDateTime sdt;
    in >> i64 >> i32 >> i16 >> i8 >> u64 >> u32 >> u16 >> u8 >> f >> d >> b >> s1 >> s2 >> p >> pf
        >> ba >> uuid >> dt1 >> dt2 >> dt3 >> date >> time >> r >> rf >> sz >> szf >> list >> l >> ul >> bitsIn >> sdt;
    EXPECT_EQ(i64, std::numeric_limits<qint64>::min());
    EXPECT_EQ(i32, -7);
    EXPECT_EQ(i16, -300);
    EXPECT_EQ(i8, -5);
    EXPECT_EQ(u64, std::numeric_limits<quint64>::max());
    EXPECT_EQ(u32, 0xDEADBEEF);
    EXPECT_EQ(u16, 65535);
    EXPECT_EQ(u8, 255);
    EXPECT_EQ(f, 0.1f);
    EXPECT_EQ(d, 3.14159265358979);
    EXPECT_TRUE(b);
    EXPECT_EQ(s1, QStringLiteral("a\nb<c>&\"'"));
    EXPECT_TRUE(s2.isNull());
    EXPECT_EQ(p, QPoint(-1, 2));
    EXPECT_EQ(pf, QPointF(0.1, -1e300));
    EXPECT_EQ(ba, QByteArray("\0\1<", 3));
    EXPECT_EQ(uuid, QUuid::fromString(QStringLiteral("{12345678-9abc-def0-1234-56789abcdef0}")));
    EXPECT_EQ(dt1, local);
    EXPECT_EQ(dt1.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(dt2, offset);
    EXPECT_EQ(dt2.offsetFromUtc(), offset.offsetFromUtc());
    EXPECT_EQ(dt3, zoned);
    EXPECT_EQ(dt3.timeZone().id(), QByteArray("Europe/Berlin"));
    EXPECT_EQ(date, QDate(1, 1, 1));
    EXPECT_EQ(time, QTime(23, 59, 59, 999));
    EXPECT_EQ(r, QRect(-5, -6, 7, 8));
    EXPECT_EQ(rf, QRectF(0.5, 1.5, 2.5, 3.5));
    EXPECT_EQ(sz, QSize(-1, -1));
    EXPECT_EQ(szf, QSizeF(1e-9, 2));
    EXPECT_EQ(list, (QStringList{QStringLiteral("é"), QString()}));
    EXPECT_EQ(l, -1);
    EXPECT_EQ(ul, std::numeric_limits<unsigned long>::max());
    EXPECT_EQ(bitsIn, bits);
    EXPECT_EQ(sdt, someTime);
    EXPECT_EQ(sdt.weekday, someTime.weekday);
    for (const QVariant& expected : variants) {
        QVariant v;
        in >> v;
        EXPECT_EQ(v, expected) << expected.typeName();
        EXPECT_EQ(v.metaType(), expected.metaType()) << expected.typeName();
    }
    EXPECT_NO_THROW(in.checkRead());
    EXPECT_EQ(failureText([&] { in.peekTag(); }), "Error reading from file");
}

TEST_F(BinaryStream, VariantOfATypeTheReaderRefusesIsNotWritten)
{
    const QVariant user = QVariant::fromValue(QList<int>{1, 2});
    EXPECT_EQ(failureText([&] { written([&](OutStream& o) { o << user; }); }),
              "Unable to store a variant of type QList<int>");
    const QVariant nested(QVariantList{1, QVariant::fromValue(QList<int>{1})});
    EXPECT_EQ(failureText([&] { written([&](OutStream& o) { o << nested; }); }),
              "Unable to store a variant of type QList<int>");
}

TEST_F(BinaryStream, OpenFailures)
{
    const QByteArray magic = hexBytes("5C 5C FF 33 5C 5C 33 FF");
    const struct {
        const char* name;
        QByteArray bytes;
        const char* text;
    } cases[] = {
        {"empty file", QByteArray(), "Error file not in valid format"},
        {"seven bytes", magic.left(7), "Error file not in valid format"},
        {"wrong magic", hexBytes("5C 5C FF 33 5C 5C 33 FE 03 0C FF FF FF FF"), "Error file not in valid format"},
        {"magic only", magic, "Error reading file header"},
        {"header data cut short", magic + hexBytes("03 0C 00 00 00 05 41"), "Error reading file header"},
        {"version 781", magic + hexBytes("03 0D FF FF FF FF"), "File version too new"},
        {"version FFFF", magic + hexBytes("FF FF FF FF FF FF"), "File version too new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(c.bytes);
        BinaryInStream in;
        EXPECT_EQ(failureText([&] { in.open(path, 780); }), c.text);
    }
    BinaryInStream in;
    EXPECT_EQ(failureText([&] { in.open(dir.filePath(QStringLiteral("missing")), 780); }),
              "Unable to open file, file doesn't exist");
    EXPECT_EQ(failureText([&] { in.open(dir.path(), 780); }), "Unable to open file");
}

TEST_F(BinaryStream, VersionGates)
{
    const QString path = file(hexBytes("5C 5C FF 33 5C 5C 33 FF 03 0D FF FF FF FF"));
    BinaryInStream tooNew;
    try {
        tooNew.open(path, 780);
        FAIL() << "opened a newer file";
    } catch (const version_exception& e) {
        EXPECT_EQ(e.supportedVersion, 780);
        EXPECT_EQ(e.fileVersion, 781);
    }

    ArchiveTest::Versioned object;
    object.first = 9;
    object.addedAt700 = QStringLiteral("new");
    for (const quint16 version : {quint16(600), quint16(700), quint16(780)}) {
        SCOPED_TRACE(version);
        const QByteArray bytes = written([&](OutStream& out) { object.write(out); }, version);
        BinaryInStream in;
        in.open(file(bytes), 780);
        EXPECT_EQ(in.version(), version);
        ArchiveTest::Versioned read;
        read.read(in);
        EXPECT_EQ(read.first, 9);
        EXPECT_EQ(read.addedAt700, version >= 700 ? QStringLiteral("new") : QStringLiteral("default"));
        EXPECT_NO_THROW(in.checkRead());
    }
}

TEST_F(BinaryStream, HeaderDataPassesThrough)
{
    const QString path = dir.filePath(QStringLiteral("h.molt"));
    const QByteArray header("app header \0 bytes", 18);
    {
        BinaryOutStream out;
        out.open(path, &header);
        out << quint8(1);
    } // the destructor closes
    // Written at the current version (781 = 0x030D).
    EXPECT_BYTES_EQ(TestSupport::readAll(path),
                    hexBytes("5C 5C FF 33 5C 5C 33 FF 03 0D 00 00 00 12") + header + hexBytes("01"));
    BinaryInStream in;
    QByteArray read;
    in.open(path, CurrentStreamVersion, &read);
    EXPECT_EQ(read, header);
}

TEST_F(BinaryStream, TagFailures)
{
    const QString path = file(hexBytes(Header) + hexBytes("02 F6 00"));
    BinaryInStream in;
    in.open(path, 780);
    EXPECT_EQ(failureText([&] { in.openTag(ClassCode::Map); }), "Tag mismatch when trying to read opening tag map");
    BinaryInStream again;
    again.open(path, 780);
    EXPECT_EQ(failureText([&] { again.openTag(17); }), "Bad registry lookup, number 17");
    BinaryInStream third;
    third.open(path, 780);
    third.openTag(758);
    EXPECT_EQ(failureText([&] { third.openTag(758); }), "Error reading from file");
}

TEST_F(BinaryStream, UnknownClassCodeInASlotFails)
{
    const QString path = file(hexBytes(Header) + hexBytes("03 E7 00 00"));
    BinaryInStream in;
    in.open(path, 780);
    ArchiveTest::Holder holder;
    EXPECT_EQ(failureText([&] { holder.read(in); }), "Bad registry lookup, id 999");
}

TEST_F(BinaryStream, PolymorphicSlotsRoundTrip)
{
    ArchiveTest::Holder empty;
    ArchiveTest::Holder full;
    full.held = std::make_unique<ArchiveTest::ColourTag>(42);
    const QByteArray bytes = written([&](OutStream& out) {
        empty.write(out);
        full.write(out);
    });
    EXPECT_BYTES_EQ(bytes, hexBytes(Header) + hexBytes("00 12 02 F6 00 00 00 2A"));
    BinaryInStream in;
    in.open(file(bytes), 780);
    ArchiveTest::Holder a, b;
    a.held = std::make_unique<ArchiveTest::ColourTag>(1);
    a.read(in);
    b.read(in);
    EXPECT_EQ(a.held, nullptr);
    ASSERT_NE(b.held, nullptr);
    EXPECT_EQ(static_cast<ArchiveTest::ColourTag&>(*b.held).colour, 42u);
}

// A count far beyond the data must fail at the end of the data: no spinning, no reservation.
TEST_F(BinaryStream, HugeCountsOverShortBodiesFail)
{
    const struct {
        const char* name;
        const char* body;
        std::function<void(InStream&)> read;
    } cases[] = {
        {"directory", "00 34 00 35 00 08 FF FF FF FF 3F F0 00 00 00 00 00 00 00 00",
         [](InStream& in) { ArchiveTest::TriggerDirectory d; d.read(in); in.checkRead(); }},
        {"string list", "FF FF FF FF 00 00 00 02 00 61",
         [](InStream& in) { QStringList l; in >> l; in.checkRead(); }},
        {"variant list", "00 00 00 09 00 FF FF FF FF 00 00 00 02 00 00 00 00 01",
         [](InStream& in) { QVariant v; in >> v; in.checkRead(); }},
        {"variant map", "00 00 00 08 00 FF FF FF FF",
         [](InStream& in) { QVariant v; in >> v; in.checkRead(); }},
        {"polygon", "00 00 00 47 00 FF FF FF FF 00 00 00 01",
         [](InStream& in) { QVariant v; in >> v; in.checkRead(); }},
        {"real polygon", "00 00 00 56 00 FF FF FF FF 3F F0 00 00 00 00 00 00",
         [](InStream& in) { QVariant v; in >> v; in.checkRead(); }},
        {"string", "7F FF FF FE 00 41",
         [](InStream& in) { QString s; in >> s; in.checkRead(); }},
        {"bit set", "00 18 FF FF FF FF 01 02",
         [](InStream& in) { boost::dynamic_bitset<unsigned long> b; in >> b; }},
        {"deep variant nesting", nullptr,
         [](InStream& in) { QVariant v; in >> v; in.checkRead(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray body;
        if (c.body != nullptr) {
            body = hexBytes(c.body);
        } else {
            for (int i = 0; i < 10000; ++i)
                body += hexBytes("00 00 00 09 00 00 00 00 01");
        }
        BinaryInStream in;
        in.open(file(hexBytes(Header) + body), 780);
        EXPECT_EQ(failureText([&] { c.read(in); }), "Error reading from file");
    }
}

TEST_F(BinaryStream, RefusedVariantTypesFailClearly)
{
    // A pixmap (type 65 in the stored numbering) would need a GUI; a user type is not known here.
    for (const char* body : {"00 00 00 41 00", "00 00 04 00 00 00 00 00 04 41 42 43 00"}) {
        BinaryInStream in;
        in.open(file(hexBytes(Header) + hexBytes(body)), 780);
        QVariant v = 5;
        in >> v;
        EXPECT_FALSE(v.isValid());
        EXPECT_EQ(failureText([&] { in.checkRead(); }), "Error reading from file");
    }
}

TEST_F(BinaryStream, ZoneNamesOutsideTheSystemListAreNotOpened)
{
    // A zone id is never taken as a path: this one would reach /etc/passwd.
    QByteArray body = hexBytes("00 00 00 00 00 25 68 59 00 00 00 00 03");
    const QString id = QStringLiteral("../../../etc/passwd");
    QByteArray idBytes;
    {
        QDataStream ds(&idBytes, QIODevice::WriteOnly);
        ds << id;
    }
    BinaryInStream in;
    in.open(file(hexBytes(Header) + body + idBytes), 780);
    QDateTime dt;
    in >> dt;
    EXPECT_NO_THROW(in.checkRead());
    EXPECT_FALSE(dt.isValid());
}

TEST_F(BinaryStream, MemoryDevicesCarryNoHeader)
{
    QByteArray data;
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        BinaryOutStream out(0xFFFF);
        out.setDevice(&buffer);
        EXPECT_FALSE(out.isValid());
        out.openTag(0x8001, true);
        out << quint32(7);
        out.closeTag(0x8001);
    }
    EXPECT_BYTES_EQ(data, hexBytes("80 01 00 00 00 07"));

    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&buffer);
    in.setVersion(0xFFFF);
    EXPECT_TRUE(in.isValid());
    EXPECT_EQ(in.peekTag(), 0x8001);
    EXPECT_EQ(in.peekTag(), 32769);
    in.openTag(0x8001);
    quint32 v = 0;
    in >> v;
    in.closeTag(0x8001);
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(failureText([&] { in.peekTag(); }), "Error reading from file");
}

TEST_F(BinaryStream, WriteFailuresAreReported)
{
    BinaryOutStream out;
    EXPECT_EQ(failureText([&] { out.open(dir.path()); }), "Unable to open file");

    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    BinaryOutStream full;
    full.open(QStringLiteral("/dev/full"));
    full << QByteArray(100000, 'x');
    EXPECT_EQ(failureText([&] { full.close(); }), "Error writing to file");
}

// A writer on a device is the device owner's: closing it neither detaches the device nor throws,
// also after a write the device refused.
TEST_F(BinaryStream, ClosingADeviceWriterLeavesTheDeviceAlone)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly); // every write fails
    BinaryOutStream out;
    out.setDevice(&buffer);
    out << quint32(7);
    EXPECT_NO_THROW(out.close());
    EXPECT_TRUE(data.isEmpty());
    EXPECT_TRUE(buffer.isOpen());
    buffer.close();
    buffer.open(QIODevice::WriteOnly);
    out << quint16(0x0102); // still the writer's device
    EXPECT_NO_THROW(out.close());
    EXPECT_EQ(data.size(), 0); // the stream keeps its first failure: nothing more is written
}

TEST_F(BinaryStream, ContextValues)
{
    BinaryInStream in;
    EXPECT_EQ(in.version(), 0xFFFF);
    in.setContextValue(0, 10);
    in.setContextValue(1, 11);
    EXPECT_FALSE(in.contextValue(5).isValid());
    in.setContextValue(5, QStringLiteral("five"));
    EXPECT_EQ(in.contextValue(5), QVariant(QStringLiteral("five")));
    for (int i = 2; i < 5; ++i)
        EXPECT_FALSE(in.contextValue(i).isValid());
    EXPECT_EQ(in.contextValue(1), QVariant(11));
    EXPECT_FALSE(in.contextValue(0x10000).isValid());
}

} // namespace

namespace {

TEST_F(BinaryStream, NestingIsBounded)
{
    for (const int depth : {InStream::MaxRecordDepth - 1, InStream::MaxRecordDepth + 50}) {
        SCOPED_TRACE(depth);
        QByteArray body;
        for (int i = 0; i < depth; ++i)
            body += hexBytes("02 5A");
        body += hexBytes("00 12");
        BinaryInStream in;
        in.open(file(hexBytes(Header) + body), 780);
        ArchiveTest::Holder holder;
        const std::string text = failureText([&] {
            // The outermost holder's record is opened here, as its owner would.
            in.openTag(ArchiveTest::Holder::Code);
            holder.read(in);
            in.closeTag(ArchiveTest::Holder::Code);
        });
        EXPECT_EQ(text, depth < InStream::MaxRecordDepth ? "no exception" : "Records nested too deeply");
    }
}

} // namespace

namespace {

// Payloads in memory keep the data stream's own default format, which numbers variant types the
// Qt 6 way.
TEST_F(BinaryStream, MemoryPayloadVariantsRoundTrip)
{
    const QVariant value(QVariantList{QColor(1, 2, 3), QVariantMap{{QStringLiteral("p"), QPolygonF({QPointF(1, 2)})}},
                                      QDateTime(QDate(2026, 1, 1), QTime(1, 2, 3), QTimeZone("Asia/Tokyo"))});
    QByteArray data;
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        BinaryOutStream out(0xFFFF);
        out.setDevice(&buffer);
        out << value;
    }
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&buffer);
    QVariant read;
    in >> read;
    in.checkRead();
    EXPECT_EQ(read, value);
    EXPECT_TRUE(buffer.atEnd());
}

} // namespace
