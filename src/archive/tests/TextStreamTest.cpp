#include "archive/TextStream.h"

#include "StreamTestHelpers.h"
#include "TestClasses.h"
#include "nimbet_core/SystemDateTime.h"
#include "testsupport/Golden.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TempDir.h"

#include <QtCore/QTimeZone>
#include <QtGui/QColor>
#include <QtGui/QPolygonF>

#include <boost/dynamic_bitset.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using ArchiveTest::failureText;

namespace {

const QByteArray Head = "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\" ?>\n\n"
                        "<StreamData version=\"\">\n<ArchiveStream version=\"780\">\n";

class TextStream : public ::testing::Test {
protected:
    QByteArray written(const std::function<void(OutStream&)>& body, quint16 version = 780)
    {
        const QString path = dir.filePath(QStringLiteral("out.moltt"));
        TextOutStream out(version);
        out.open(path);
        body(out);
        out.close();
        return TestSupport::readAll(path);
    }

    // The body lines a writer produces, without the four header lines and the last line.
    QByteArray body(const std::function<void(OutStream&)>& write)
    {
        QByteArray text = written(write);
        EXPECT_TRUE(text.startsWith(Head));
        EXPECT_TRUE(text.endsWith("</ArchiveStream>\n"));
        return text.mid(Head.size(), text.size() - Head.size() - 17);
    }

    QString file(const QByteArray& bytes) { return dir.write(QStringLiteral("in.moltt"), bytes); }

    // Reads a document made of the standard head, the body and the last line.
    void readBody(const QByteArray& bodyText, const std::function<void(InStream&)>& read)
    {
        TextInStream in;
        in.open(file(Head + bodyText + "</ArchiveStream>\n"), 780);
        read(in);
    }

    TestSupport::TempDir dir;
};

TEST_F(TextStream, WorkedExampleColourTagLines)
{
    const QByteArray text = written([](OutStream& out) {
        const ArchiveTest::ColourTag tag(16711680);
        out.openTag(758, true);
        tag.write(out);
        out.closeTag(758);
    });
    EXPECT_EQ(text.toStdString(),
              "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\" ?>\n"
              "\n"
              "<StreamData version=\"\">\n"
              "<ArchiveStream version=\"780\">\n"
              "    <ColourTag>\n"
              "        <uint32>16711680</uint32>\n"
              "    </ColourTag>\n"
              "</ArchiveStream>\n");

    TextInStream in;
    in.open(file(text), 780);
    EXPECT_EQ(in.version(), 780);
    const int code = in.peekTag();
    ASSERT_EQ(code, 758);
    std::unique_ptr<Archive::ObjectBase> object(DirectoryTransponderBase::createObject(code));
    in.openTag(code);
    object->read(in);
    in.closeTag(code);
    EXPECT_EQ(static_cast<ArchiveTest::ColourTag&>(*object).colour, 16711680u);
}

TEST_F(TextStream, ValueLines)
{
    const struct {
        const char* name;
        std::function<void(OutStream&)> write;
        const char* lines;
    } cases[] = {
        {"int8", [](OutStream& o) { o << qint8(-5) << quint8(200); }, "    <int8>-5</int8>\n    <uint8>200</uint8>\n"},
        {"long", [](OutStream& o) { o << long(-1) << std::numeric_limits<unsigned long>::max(); },
         "    <int64>-1</int64>\n    <int64>-1</int64>\n"},
        {"bool", [](OutStream& o) { o << true << false; }, "    <bool>1</bool>\n    <bool>0</bool>\n"},
        {"escaped text", [](OutStream& o) { o << QStringLiteral("1<2 & 3>2") << QStringLiteral("&lt \"'"); },
         "    <string>1&lt2 &amp 3&gt2</string>\n    <string>&amplt &quot&apos</string>\n"},
        {"double keeps every digit", [](OutStream& o) { o << 3.14159265 << 0.1f << 1e300; },
         "    <double>3.14159265</double>\n    <float>0.1</float>\n    <double>1e+300</double>\n"},
        {"point", [](OutStream& o) { o << QPoint(3, -4) << QPointF(0.5, 2); },
         "    <QPoint>3,-4</QPoint>\n    <QPointF>0.5,2</QPointF>\n"},
        {"rect and size", [](OutStream& o) { o << QRect(1, 2, 3, 4) << QSize(5, 6) << QSizeF(1.25, 2); },
         "    <QRect>1,2,3,4</QRect>\n    <QSize>5,6</QSize>\n    <QSizeF>1.25,2</QSizeF>\n"},
        {"uuid", [](OutStream& o) { o << QUuid::fromString(QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}")); },
         "    <QUuid>{00112233-4455-6677-8899-aabbccddeeff}</QUuid>\n"},
        {"date closed as date and time", [](OutStream& o) { o << QDate(2026, 12, 16); },
         "    <QDate>Wed Dec 16 2026</QDateTime>\n"},
        {"time", [](OutStream& o) { o << QTime(9, 8, 7) << QTime(9, 8, 7, 6); },
         "    <QTime>09:08:07</QTime>\n    <QTime>09:08:07.006</QTime>\n"},
        {"date and time", [](OutStream& o) {
             o << QDateTime(QDate(2026, 12, 16), QTime(19, 11, 1), Qt::UTC)
               << QDateTime(QDate(2026, 12, 16), QTime(19, 11, 1, 500), Qt::OffsetFromUTC, -5400)
               << QDateTime(QDate(2026, 7, 1), QTime(12, 0), QTimeZone("Europe/Berlin"));
         },
         "    <QDateTime>Wed Dec 16 19:11:01 2026 GMT</QDateTime>\n"
         "    <QDateTime>Wed Dec 16 19:11:01.500 2026 GMT-0130</QDateTime>\n"
         "    <QDateTime>Wed Jul 1 12:00:00 2026 [Europe/Berlin]</QDateTime>\n"},
        {"plain and binary bytes", [](OutStream& o) { o << QByteArray("abc") << QByteArray("a<b") << QByteArray("\xff", 1); },
         "    <QByteArray>abc</QByteArray>\n"
         "    <QByteArray encoding=\"base64\">YTxi</QByteArray>\n"
         "    <QByteArray encoding=\"base64\">/w==</QByteArray>\n"},
        {"string list", [](OutStream& o) { o << QStringList{QStringLiteral("a"), QStringLiteral("<")} << QStringList(); },
         "    <QStringList count=\"2\">\n        <string>a</string>\n        <string>&lt</string>\n    </QStringList>\n"
         "    <QStringList count=\"0\"></QStringList>\n"},
        {"variant", [](OutStream& o) { o << QVariant(5); },
         "    <QVariant encoding=\"base64\">AAAAAgAAAAAF</QVariant>\n"},
        {"empty slot", [](OutStream& o) { o.openTag(ClassCode::Null, false); o.closeTag(ClassCode::Null); },
         "    <NULL></NULL>\n"},
        {"local date and time", [](OutStream& o) { SystemDateTime t; t.second = 1; o << t; },
         "    <DateTime>\n        <uint8>1</uint8>\n        <uint8>255</uint8>\n        <uint8>255</uint8>\n"
         "        <uint8>7</uint8>\n        <uint8>255</uint8>\n        <uint8>255</uint8>\n        <uint8>255</uint8>\n"
         "    </DateTime>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(body(c.write).toStdString(), c.lines);
    }
}

TEST_F(TextStream, EveryValueTypeRoundTripsExactly)
{
    const QDateTime local(QDate(2026, 3, 29), QTime(2, 30, 15, 250), Qt::LocalTime);
    const QDateTime offset(QDate(1999, 12, 31), QTime(23, 59, 59, 999), Qt::OffsetFromUTC, -3 * 3600 - 1800);
    const QDateTime zoned(QDate(2026, 7, 1), QTime(12, 0, 0, 1), QTimeZone("America/New_York"));
    const QVariantMap map{{QStringLiteral("k"), QVariantList{1, QStringLiteral("two"), 3.25, QVariant()}},
                          {QStringLiteral("colour"), QColor(10, 20, 30, 40)},
                          {QStringLiteral("when"), zoned}};
    const QVariantList variants{QVariant(), QVariant(true), QVariant(qint64(-5)), QVariant(2.5f),
                                QVariant(QStringLiteral("</QVariant>")), QVariant(QByteArray("\0<\xff", 3)),
                                QVariant(map), QVariant(QStringList{QStringLiteral("x"), QString()}),
                                QVariant(QPolygonF({QPointF(1, 2), QPointF(3.5, 4)})),
                                QVariant(QTime(1, 2, 3, 4))};
    const SystemDateTime someTime = SystemDateTime::fromTimeT(1700000000);
    const double reals[] = {3.14159265358979, 0.1, -0.0, 1e-310, std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::infinity()};
    const float floats[] = {0.1f, 3.4028235e38f, 1e-45f};

    const QString path = dir.filePath(QStringLiteral("all.moltt"));
    {
        TextOutStream out(780);
        out.open(path);
        out << qint64(std::numeric_limits<qint64>::min()) << qint32(-7) << qint16(-300) << qint8(-128)
            << quint64(std::numeric_limits<quint64>::max()) << quint32(0xDEADBEEF) << quint16(65535)
            << quint8(255) << true << QStringLiteral("a\nb<c>&\"' &lt; é \u20AC \U0001F600 \r\n\t") << QString()
            << QPoint(-1, 2) << QPointF(0.1, -1e300) << QByteArray("\0\1<>&", 5) << QByteArray("plain text")
            << QUuid::fromString(QStringLiteral("{12345678-9abc-def0-1234-56789abcdef0}")) << local << offset
            << zoned << QDateTime() << QDate(1, 1, 1) << QDate() << QTime(23, 59, 59, 999) << QTime()
            << QRect(-5, -6, 7, 8) << QRectF(0.5, 1.5, 2.5, 1.0 / 3) << QSize(-1, -1) << QSizeF(1e-9, 2)
            << QStringList{QStringLiteral("é"), QString(), QStringLiteral("a</string>")} << long(-1)
            << std::numeric_limits<unsigned long>::max() << someTime;
        for (const double d : reals)
            out << d;
        for (const float f : floats)
            out << f;
        for (const QVariant& v : variants)
            out << v;
        out.close();
    }
    TextInStream in;
    in.open(path, 780);
    qint64 i64; qint32 i32; qint16 i16; qint8 i8; quint64 u64; quint32 u32; quint16 u16; quint8 u8;
    bool b; QString s1, s2 = QStringLiteral("x"); QPoint p; QPointF pf; QByteArray ba, plain; QUuid uuid;
    QDateTime dt1, dt2, dt3, dt4; QDate date, nullDate; QTime time, nullTime; QRect r; QRectF rf; QSize sz;
    QSizeF szf; QStringList list; long l; unsigned long ul; SystemDateTime sdt;
    in >> i64 >> i32 >> i16 >> i8 >> u64 >> u32 >> u16 >> u8 >> b >> s1 >> s2 >> p >> pf >> ba >> plain
        >> uuid >> dt1 >> dt2 >> dt3 >> dt4 >> date >> nullDate >> time >> nullTime >> r >> rf >> sz >> szf
        >> list >> l >> ul >> sdt;
    EXPECT_EQ(i64, std::numeric_limits<qint64>::min());
    EXPECT_EQ(i32, -7);
    EXPECT_EQ(i16, -300);
    EXPECT_EQ(i8, -128);
    EXPECT_EQ(u64, std::numeric_limits<quint64>::max());
    EXPECT_EQ(u32, 0xDEADBEEF);
    EXPECT_EQ(u16, 65535);
    EXPECT_EQ(u8, 255);
    EXPECT_TRUE(b);
    EXPECT_EQ(s1, QStringLiteral("a\nb<c>&\"' &lt; é \u20AC \U0001F600 \r\n\t"));
    EXPECT_TRUE(s2.isEmpty());
    EXPECT_EQ(p, QPoint(-1, 2));
    EXPECT_EQ(pf, QPointF(0.1, -1e300));
    EXPECT_EQ(ba, QByteArray("\0\1<>&", 5));
    EXPECT_EQ(plain, QByteArray("plain text"));
    EXPECT_EQ(uuid, QUuid::fromString(QStringLiteral("{12345678-9abc-def0-1234-56789abcdef0}")));
    EXPECT_EQ(dt1, local);
    EXPECT_EQ(dt1.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(dt2, offset);
    EXPECT_EQ(dt2.offsetFromUtc(), offset.offsetFromUtc());
    EXPECT_EQ(dt3, zoned);
    EXPECT_EQ(dt3.timeZone().id(), QByteArray("America/New_York"));
    EXPECT_FALSE(dt4.isValid());
    EXPECT_EQ(date, QDate(1, 1, 1));
    EXPECT_TRUE(nullDate.isNull());
    EXPECT_EQ(time, QTime(23, 59, 59, 999));
    EXPECT_TRUE(nullTime.isNull());
    EXPECT_EQ(r, QRect(-5, -6, 7, 8));
    EXPECT_EQ(rf, QRectF(0.5, 1.5, 2.5, 1.0 / 3));
    EXPECT_EQ(sz, QSize(-1, -1));
    EXPECT_EQ(szf, QSizeF(1e-9, 2));
    EXPECT_EQ(list, (QStringList{QStringLiteral("é"), QString(), QStringLiteral("a</string>")}));
    EXPECT_EQ(l, -1);
    EXPECT_EQ(ul, std::numeric_limits<unsigned long>::max());
    EXPECT_EQ(sdt, someTime);
    EXPECT_EQ(sdt.weekday, someTime.weekday);
    for (const double expected : reals) {
        double d = 0;
        in >> d;
        EXPECT_EQ(std::memcmp(&d, &expected, sizeof d), 0) << expected;
    }
    for (const float expected : floats) {
        float f = 0;
        in >> f;
        EXPECT_EQ(f, expected);
    }
    for (const QVariant& expected : variants) {
        QVariant v = 99;
        in >> v;
        EXPECT_EQ(v, expected) << expected.typeName();
        EXPECT_EQ(v.metaType(), expected.metaType()) << expected.typeName();
    }
    EXPECT_NO_THROW(in.checkRead());
    EXPECT_EQ(failureText([&] { in.peekTag(); }), "Bad registry lookup, string /ArchiveStream");
}

TEST_F(TextStream, NaNRoundTrips)
{
    const QByteArray text = written([](OutStream& o) { o << std::numeric_limits<double>::quiet_NaN(); });
    TextInStream in;
    in.open(file(text), 780);
    double d = 0;
    in >> d;
    EXPECT_TRUE(std::isnan(d));
}

TEST_F(TextStream, NothingIsDroppedSilently)
{
    const struct {
        const char* name;
        std::function<void(OutStream&)> write;
        const char* text;
    } cases[] = {
        {"user type variant", [](OutStream& o) { o << QVariant::fromValue(QList<int>{1}); },
         "Unable to store a variant of type QList<int>"},
        {"unpaired surrogate", [](OutStream& o) { o << QString(QChar(0xD800)); },
         "Unable to store a text that is not valid UTF-16"},
        {"offset in seconds", [](OutStream& o) { o << QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::OffsetFromUTC, 61); },
         "Unable to store a date and time 61 seconds from UTC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureText([&] { written(c.write); }), c.text);
    }
}

// The reading rules stored files rely on: older six-digit reals, empty variant and string-list
// elements, hand-edited entities, text between elements, and the text stream's number prefixes.
TEST_F(TextStream, ReadingRulesOfStoredFiles)
{
    readBody("    <double>3.14159</double>\n"
             "  stray text between elements  \n"
             "    <QVariant></QVariant>\n"
             "    <QStringList></QStringList>\n"
             "    <string>&lt;</string>\n"
             "    <string></string>\n"
             "    <int32>0x1F</int32><int32>017</int32><int32>0b101</int32><int32>  -12abc</int32>\n"
             "    <uint8>300</uint8><int8>-5</int8>\n"
             "    <bool>1</bool><bool>x</bool><bool></bool>\n"
             "    <float>1.5e3</float>\n"
             "    <QTime>10:11:12</QTime>\n"
             "    <QDateTime>Wed Dec 16 19:11:01 2026</QDateTime>\n"
             "    <QDateTime>Wed Dec 16 19:11:01 2026 UTC+01:00</QDateTime>\n"
             "    <ColourTag attribute=\"ignored\"><uint32>1</uint32></ColourTag>\n",
             [](InStream& in) {
                 double d = 0;
                 QVariant v = 7;
                 QStringList list{QStringLiteral("kept")};
                 QString semicolon, empty = QStringLiteral("x");
                 qint32 hex, octal, binary, partial;
                 quint8 u8;
                 qint8 i8;
                 bool one, other, none = true;
                 float f;
                 QTime t;
                 QDateTime dt, withOffset;
                 in >> d >> v >> list >> semicolon >> empty >> hex >> octal >> binary >> partial >> u8 >> i8
                     >> one >> other >> none >> f >> t >> dt >> withOffset;
                 EXPECT_EQ(d, 3.14159);
                 EXPECT_EQ(v, QVariant(7));
                 EXPECT_EQ(list, QStringList{QStringLiteral("kept")});
                 EXPECT_EQ(semicolon, QStringLiteral("<;"));
                 EXPECT_TRUE(empty.isEmpty());
                 EXPECT_EQ(hex, 31);
                 EXPECT_EQ(octal, 15);
                 EXPECT_EQ(binary, 5);
                 EXPECT_EQ(partial, -12);
                 EXPECT_EQ(u8, 44); // the low 8 bits
                 EXPECT_EQ(i8, -5);
                 EXPECT_TRUE(one);
                 EXPECT_FALSE(other);
                 EXPECT_FALSE(none);
                 EXPECT_EQ(f, 1500.0f);
                 EXPECT_EQ(t, QTime(10, 11, 12));
                 EXPECT_EQ(dt, QDateTime(QDate(2026, 12, 16), QTime(19, 11, 1), Qt::LocalTime));
                 EXPECT_EQ(withOffset.offsetFromUtc(), 3600);
                 EXPECT_EQ(in.peekTag(), 758);
                 in.openTag(758);
                 quint32 c = 0;
                 in >> c;
                 in.closeTag(758);
                 EXPECT_EQ(c, 1u);
                 EXPECT_NO_THROW(in.checkRead());
             });
}

TEST_F(TextStream, ReadFailures)
{
    const struct {
        const char* name;
        const char* body;
        std::function<void(InStream&)> read;
        const char* text;
    } cases[] = {
        {"empty number", "<int32></int32>", [](InStream& in) { qint32 v; in >> v; }, "Error reading from file"},
        {"number error is sticky", "<int32>x</int32><int32>1</int32>",
         [](InStream& in) { qint32 v; try { in >> v; } catch (...) {} in >> v; }, "Error reading from file"},
        {"date closed as date", "<QDate>Wed Dec 16 2026</QDate>", [](InStream& in) { QDate d; in >> d; },
         "Tag mismatch when trying to read opening tag QDateTime"},
        {"wrong element", "<uint16>1</uint16>", [](InStream& in) { quint32 v; in >> v; },
         "Tag mismatch when trying to read opening tag uint32"},
        {"wrong end tag", "<uint32>1</uint16>", [](InStream& in) { quint32 v; in >> v; },
         "Tag mismatch when trying to read opening tag uint32"},
        {"unknown element peeked", "<Nonsense>", [](InStream& in) { in.peekTag(); },
         "Bad registry lookup, string Nonsense"},
        {"unknown class in a slot", "<QDate>", [](InStream& in) { ArchiveTest::Holder h; h.read(in); },
         "Trying to make an abstract object, id 23"},
        {"cut inside a tag", "<uint3", [](InStream& in) { quint32 v; in >> v; }, "Error reading from file"},
        {"cut inside a text", "<string>abc", [](InStream& in) { QString v; in >> v; }, "Error reading from file"},
        {"raw data missing", "<uint8>1</uint8>", [](InStream& in) { char c; in.readRawData(&c, 1); },
         "Tag mismatch when trying to read opening tag RawData"},
        {"huge string-list count", "<QStringList count=\"4294967295\">\n<string>a</string>\n",
         [](InStream& in) { QStringList l; in >> l; }, "Error reading from file"},
        {"huge directory count", "<ObjectBase>\n</ObjectBase>\n<DirectoryBase>\n<map>\n<uint32>4294967295</uint32>\n"
                                 "<double>1</double><uint32>1</uint32>\n",
         [](InStream& in) { ArchiveTest::TriggerDirectory d; d.read(in); },
         "Error reading from file"},
        {"bad base64 variant", "<QVariant encoding=\"base64\">!!</QVariant>",
         [](InStream& in) { QVariant v; in >> v; in.checkRead(); }, "Error reading from file"},
        {"variant with trailing bytes", "<QVariant encoding=\"base64\">AAAAAgAAAAAFAA==</QVariant>",
         [](InStream& in) { QVariant v; in >> v; in.checkRead(); }, "Error reading from file"},
        {"refused variant type", "<QVariant encoding=\"base64\">AAAAQQA=</QVariant>",
         [](InStream& in) { QVariant v; in >> v; in.checkRead(); }, "Error reading from file"},
        {"bad string-list count", "<QStringList count=\"x\"></QStringList>",
         [](InStream& in) { QStringList l; in >> l; in.checkRead(); }, "Error reading from file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextInStream in;
        in.open(file(Head + c.body), 780);
        EXPECT_EQ(failureText([&] { c.read(in); }), c.text);
    }
}

TEST_F(TextStream, OpenFailuresAndVersions)
{
    const QByteArray decl = "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\" ?>\n";
    const struct {
        const char* name;
        QByteArray text;
        const char* failure;
        int version;
    } cases[] = {
        {"empty file", "", "Error file not in valid format", 0},
        {"other declaration", "<?xml version=\"1.0\"?>\n<StreamData version=\"\">\n<ArchiveStream version=\"780\">\n",
         "Error file not in valid format", 0},
        {"no version", decl + "\n<StreamData version=\"\">\n<ArchiveStream>\n", "Error file version information not present", 0},
        {"non-numeric version", decl + "\n<StreamData version=\"\">\n<ArchiveStream version=\"abc\">\n",
         "Error file version information not present", 0},
        {"empty version", decl + "\n<StreamData version=\"\">\n<ArchiveStream version=\"\">\n",
         "Error file version information not present", 0},
        {"version above 16 bits", decl + "\n<StreamData version=\"\">\n<ArchiveStream version=\"65536\">\n",
         "Error file version information not present", 0},
        {"version 781", decl + "\n<StreamData version=\"\">\n<ArchiveStream version=\"781\">\n", "File version too new", 0},
        {"version 700", decl + "\n<StreamData version=\"\">\n<ArchiveStream version=\"700\">\n", "no exception", 700},
        {"crlf and no blank line", "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\" ?>\r\n"
                                   "<StreamData version=\"\">\r\n<ArchiveStream version=\"780\">\r\n",
         "no exception", 780},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextInStream in;
        EXPECT_EQ(failureText([&] { in.open(file(c.text), 780); }), c.failure);
        if (c.version != 0) {
            EXPECT_EQ(in.version(), c.version);
        }
    }
    TextInStream in;
    EXPECT_EQ(failureText([&] { in.open(dir.filePath(QStringLiteral("missing")), 780); }),
              "Unable to open file, file doesn't exist");
    try {
        in.open(file(cases[6].text), 780);
        FAIL();
    } catch (const version_exception& e) {
        EXPECT_EQ(e.supportedVersion, 780);
        EXPECT_EQ(e.fileVersion, 781);
    }
}

TEST_F(TextStream, VersionGates)
{
    ArchiveTest::Versioned object;
    object.first = 3;
    object.addedAt700 = QStringLiteral("new");
    for (const quint16 version : {quint16(600), quint16(780)}) {
        const QByteArray text = written([&](OutStream& out) { object.write(out); }, version);
        TextInStream in;
        in.open(file(text), 780);
        ArchiveTest::Versioned read;
        read.read(in);
        EXPECT_EQ(read.first, 3);
        EXPECT_EQ(read.addedAt700, version >= 700 ? QStringLiteral("new") : QStringLiteral("default"));
    }
}

TEST_F(TextStream, HeaderDataIsPercentEncoded)
{
    const QString path = dir.filePath(QStringLiteral("h.moltt"));
    const QByteArray header("a b\"<\xff-._~", 10);
    {
        TextOutStream out;
        out.open(path, &header);
    } // the destructor closes
    const QByteArray text = TestSupport::readAll(path);
    EXPECT_TRUE(text.contains("<StreamData version=\"a%20b%22%3C%FF-._~\">\n")) << text.constData();
    TextInStream in;
    QByteArray read;
    in.open(path, CurrentStreamVersion, &read);
    EXPECT_EQ(read, header);
}

TEST_F(TextStream, NestedRecordsAndSlots)
{
    ArchiveTest::Holder empty;
    ArchiveTest::Holder full;
    full.held = std::make_unique<ArchiveTest::ColourTag>(42);
    ArchiveTest::TriggerDirectory directory;
    directory.assign(7, 1.5);
    const QByteArray lines = body([&](OutStream& out) {
        empty.write(out);
        full.write(out);
        directory.write(out);
    });
    EXPECT_EQ(lines.toStdString(),
              "    <NULL></NULL>\n"
              "    <ColourTag>\n"
              "        <uint32>42</uint32>\n"
              "    </ColourTag>\n"
              "    <ObjectBase>\n"
              "    </ObjectBase>\n"
              "    <DirectoryBase>\n"
              "        <map>\n"
              "            <uint32>1</uint32>\n"
              "            <double>1.5</double>\n"
              "            <uint32>7</uint32>\n"
              "        </map>\n"
              "        <map>\n"
              "            <uint32>1</uint32>\n"
              "            <uint32>7</uint32>\n"
              "            <double>1.5</double>\n"
              "        </map>\n"
              "    </DirectoryBase>\n");
    readBody(lines, [&](InStream& in) {
        ArchiveTest::Holder a, b;
        a.held = std::make_unique<ArchiveTest::ColourTag>(1);
        a.read(in);
        b.read(in);
        EXPECT_EQ(a.held, nullptr);
        ASSERT_NE(b.held, nullptr);
        EXPECT_EQ(static_cast<ArchiveTest::ColourTag&>(*b.held).colour, 42u);
        ArchiveTest::TriggerDirectory d;
        d.read(in);
        EXPECT_EQ(d.byObject(), directory.byObject());
    });
}

TEST_F(TextStream, WriteFailuresAreReported)
{
    TextOutStream out;
    EXPECT_EQ(failureText([&] { out.open(dir.path()); }), "Unable to open file");
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    TextOutStream full;
    full.open(QStringLiteral("/dev/full"));
    for (int i = 0; i < 1000; ++i)
        full << QString(100, QLatin1Char('x'));
    EXPECT_EQ(failureText([&] { full.close(); }), "Error writing to file");
}

} // namespace

namespace {

// 126 and 712 share the stored name "Group" (registered by the registry tests).
TEST_F(TextStream, ClassesSharingAStoredNameAreToldApartByCode)
{
    const QByteArray later = body([](OutStream& out) {
        out.openTag(712, true);
        out << quint32(5);
        out.closeTag(712);
    });
    EXPECT_EQ(later.toStdString(), "    <Group id=\"712\">\n        <uint32>5</uint32>\n    </Group>\n");
    const QByteArray first = body([](OutStream& out) {
        out.openTag(126, true);
        out.closeTag(126);
    });
    EXPECT_EQ(first.toStdString(), "    <Group>\n    </Group>\n");

    readBody(later, [](InStream& in) {
        EXPECT_EQ(in.peekTag(), 712);
        in.openTag(712);
        quint32 v = 0;
        in >> v;
        EXPECT_EQ(v, 5u);
        in.closeTag(712);
    });
    // A reader that expects the other class of the name is refused, with or without a peek.
    readBody(later, [](InStream& in) {
        EXPECT_EQ(failureText([&] { in.openTag(126); }),
                  "Tag mismatch when trying to read opening tag Group");
    });
    readBody(later, [](InStream& in) {
        in.peekTag();
        EXPECT_EQ(failureText([&] { in.openTag(126); }),
                  "Tag mismatch when trying to read opening tag Group");
    });
    // Without the code (older files), and with a code that is not a class of that name, the
    // name gives its earliest class.
    readBody(first, [](InStream& in) { EXPECT_EQ(in.peekTag(), 126); });
    readBody("    <Group id=\"758\">\n    </Group>\n", [](InStream& in) { EXPECT_EQ(in.peekTag(), 126); });
}

TEST_F(TextStream, NestingIsBounded)
{
    QByteArray body;
    for (int i = 0; i < InStream::MaxRecordDepth + 10; ++i)
        body += "<Holder>";
    TextInStream in;
    in.open(file(Head + body), 780);
    ArchiveTest::Holder holder;
    EXPECT_EQ(failureText([&] { holder.read(in); }), "Records nested too deeply");
}

TEST_F(TextStream, RawDataAndBitSetsRoundTrip)
{
    using Bits = boost::dynamic_bitset<unsigned long>;
    std::vector<Bits> sets;
    for (size_t size : {0, 1, 7, 8, 9, 8000}) {
        Bits bits(size);
        for (size_t i = 0; i < size; i += 3)
            bits.set(i);
        if (size > 0)
            bits.set(size - 1);
        sets.push_back(bits);
    }
    QByteArray mebibyte(1 << 20, '\0');
    for (qsizetype i = 0; i < mebibyte.size(); ++i)
        mebibyte[i] = char((i * 7919) >> 3);
    const QByteArray blobs[] = {QByteArray(), QByteArray("\x00\xff<&", 4), mebibyte};

    const QByteArray text = written([&](OutStream& out) {
        for (const Bits& bits : sets)
            out << bits;
        for (const QByteArray& blob : blobs)
            out.writeRawData(blob.constData(), blob.size());
        out << quint8(9);
    });
    TextInStream in;
    in.open(file(text), 780);
    for (const Bits& expected : sets) {
        Bits bits(3, 7);
        in >> bits;
        EXPECT_EQ(bits, expected) << expected.size();
    }
    for (const QByteArray& blob : blobs) {
        QByteArray read(blob.size(), 'x');
        in.readRawData(read.data(), read.size());
        EXPECT_TRUE(read == blob) << blob.size();
    }
    quint8 last = 0;
    in >> last;
    EXPECT_EQ(last, 9);
    EXPECT_NO_THROW(in.checkRead());

    // The lines: the bit count, then the bytes in the binary form's order (bit i in byte i / 8).
    EXPECT_EQ(body([](OutStream& out) {
                  Bits bits(9);
                  bits.set(0).set(8);
                  out << bits;
                  out.writeRawData("\x01\x02\x03", 3);
              }).toStdString(),
              "    <bitvector>\n"
              "        <uint32>9</uint32>\n"
              "        <RawData count=\"2\">AQE=</RawData>\n"
              "    </bitvector>\n"
              "    <RawData count=\"3\">AQID</RawData>\n");
}

TEST_F(TextStream, RawDataIsReadInPiecesAcrossElements)
{
    // Written as 2 + 3 bytes, read as 1 + 4: the bytes are one sequence, as in the binary form.
    readBody("<RawData count=\"2\">AQI=</RawData><RawData count=\"3\">AwQF</RawData><uint8>6</uint8>",
             [](InStream& in) {
                 char a[1], b[4];
                 in.readRawData(a, 1);
                 in.readRawData(b, 4);
                 quint8 last = 0;
                 in >> last;
                 EXPECT_EQ(QByteArray(a, 1) + QByteArray(b, 4), QByteArray("\x01\x02\x03\x04\x05", 5));
                 EXPECT_EQ(last, 6);
             });
    // Bytes of an element left unread when a value follows are an error.
    readBody("<RawData count=\"2\">AQI=</RawData><uint8>6</uint8>", [](InStream& in) {
        char a[1];
        in.readRawData(a, 1);
        quint8 last = 0;
        EXPECT_EQ(failureText([&] { in >> last; }), "Error reading from file");
    });
}

TEST_F(TextStream, DamagedRawDataAndBitSetsAreReadErrors)
{
    const struct {
        const char* name;
        QByteArray body;
    } cases[] = {
        // 4 billion bits over one byte: refused at the end of the data, nothing reserved for them.
        {"bit count past its data", "<bitvector><uint32>4294967295</uint32><RawData count=\"1\">AQ==</RawData></bitvector>"},
        {"bit count past its data in one element",
         "<bitvector><uint32>4294967295</uint32><RawData count=\"536870912\">AQ==</RawData></bitvector>"},
        {"bit count short of its data", "<bitvector><uint32>8</uint32><RawData count=\"2\">AQE=</RawData></bitvector>"},
        {"bad base64", "<bitvector><uint32>16</uint32><RawData count=\"2\">A!E=</RawData></bitvector>"},
        {"count above the text", "<bitvector><uint32>16</uint32><RawData count=\"2000000000\">AQE=</RawData></bitvector>"},
        {"count below the text", "<bitvector><uint32>16</uint32><RawData count=\"1\">AQE=</RawData></bitvector>"},
        {"count with padding that disagrees", "<bitvector><uint32>16</uint32><RawData count=\"3\">AQE=</RawData></bitvector>"},
        {"count not a number", "<bitvector><uint32>16</uint32><RawData count=\"-2\">AQE=</RawData></bitvector>"},
        {"count missing", "<bitvector><uint32>16</uint32><RawData>AQE=</RawData></bitvector>"},
        {"huge count", "<bitvector><uint32>16</uint32><RawData count=\"99999999999999999999\">AQE=</RawData></bitvector>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureText([&] {
                      readBody(c.body, [](InStream& in) {
                          boost::dynamic_bitset<unsigned long> bits;
                          in >> bits;
                          in.checkRead();
                      });
                  }),
                  "Error reading from file");
    }
    // Raw data read directly: the stated size is refused before anything is decoded.
    readBody("<RawData count=\"1073741824\">AQE=</RawData>", [](InStream& in) {
        QByteArray target(16, 'x');
        in.readRawData(target.data(), target.size());
        EXPECT_EQ(target, QByteArray(16, '\0'));
        EXPECT_EQ(failureText([&] { in.checkRead(); }), "Error reading from file");
    });
}

TEST_F(TextStream, HostileTextIsBounded)
{
    // A start tag longer than any the writer makes (a huge attribute) is refused.
    const QByteArray longTag = "<uint8 note=\"" + QByteArray(TextInStream::MaxTagLength + 10, 'a') + "\">1</uint8>";
    EXPECT_EQ(failureText([&] { readBody(longTag, [](InStream& in) { quint8 v; in >> v; }); }), "Error reading from file");
    EXPECT_EQ(failureText([&] { readBody("<" + QByteArray(TextInStream::MaxTagLength + 10, 'a') + ">",
                                         [](InStream& in) { in.peekTag(); }); }),
              "Error reading from file");
    // Entities do not expand: a text of entities reads as what they stand for, once.
    readBody("<string>&amplt&ampamp</string>", [](InStream& in) {
        QString v;
        in >> v;
        EXPECT_EQ(v, QStringLiteral("&lt&amp"));
    });
    // A file above the size limit is refused before it is read.
    const QString big = dir.filePath(QStringLiteral("big.moltt"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Head);
        ASSERT_TRUE(f.resize(TextInStream::MaxFileSize + 1));
    }
    TextInStream in;
    EXPECT_EQ(failureText([&] { in.open(big, 780); }), "Error file not in valid format");
}

} // namespace
