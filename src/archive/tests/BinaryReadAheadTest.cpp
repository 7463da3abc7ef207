// The binary stream reads ahead of what it decodes. These tests hold it to what an unbuffered
// QDataStream reader does on the same bytes: the same values (also after the data ends), the same
// failure, and the same bytes left on the device for the next reader, whatever the cut of the data
// and wherever a value falls across the read-ahead buffer's edge, on memory, file and pipe devices.

#include "archive/BinaryStream.h"
#include "archive/DataStreamCodec.h"

#include "StreamTestHelpers.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TempDir.h"

#include <QtCore/QBuffer>
#include <QtCore/QDebug>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

using ArchiveTest::failureText;

namespace {

constexpr qint64 Edge = BinaryInStream::BufferSize;

template <class T>
QString describe(const T& value)
{
    QString text;
    QDebug(&text).nospace() << value;
    return text;
}

QString describe(const QString& value)
{
    return value.isNull() ? QStringLiteral("null") : QStringLiteral("'%1' (%2)").arg(value).arg(value.size());
}

QString describe(const QByteArray& value)
{
    if (value.isNull())
        return QStringLiteral("null");
    if (value.size() > 64)
        return QStringLiteral("%1 bytes, hash %2").arg(value.size()).arg(qHash(value));
    return QString::fromLatin1(value.toHex());
}

QString describe(double value)
{
    return QString::number(value, 'g', 17);
}

QString describe(float value)
{
    return QString::number(value, 'g', 9);
}

QString describe(const QStringList& value)
{
    QStringList parts;
    for (const QString& s : value)
        parts << describe(s);
    return parts.join(QLatin1Char(','));
}

// One step of a read: how it is written, how the stream reads it, and how QDataStream reads it.
// Both readers describe what they got as text.
struct Step {
    QString name;
    std::function<void(QDataStream&)> write;
    std::function<QString(InStream&, QIODevice&)> read;
    std::function<QString(QDataStream&)> reference;
};

template <class T>
Step value(const QString& name, T written, T initial = T())
{
    return {name, [=](QDataStream& out) { out << written; },
            [=](InStream& in, QIODevice&) {
                T v = initial;
                in >> v;
                return describe(v);
            },
            [=](QDataStream& ref) {
                T v = initial;
                ref >> v;
                return describe(v);
            }};
}

// Values whose QDataStream readers the stream form guards with its own codec.
template <class T>
Step guarded(const QString& name, T written, void (*decode)(QDataStream&, T&))
{
    return {name, [=](QDataStream& out) { out << written; },
            [=](InStream& in, QIODevice&) {
                T v;
                in >> v;
                return describe(v);
            },
            [=](QDataStream& ref) {
                T v;
                decode(ref, v);
                return describe(v);
            }};
}

Step raw(const QString& name, const QByteArray& bytes)
{
    return {name, [=](QDataStream& out) { out.writeRawData(bytes.constData(), int(bytes.size())); },
            [=](InStream& in, QIODevice&) {
                QByteArray v(bytes.size(), 'x');
                in.readRawData(v.data(), v.size());
                return describe(v);
            },
            [=](QDataStream& ref) {
                QByteArray v(bytes.size(), 'x');
                const int n = ref.readRawData(v.data(), int(v.size()));
                if (n != v.size()) {
                    std::fill(v.begin() + std::max(n, 0), v.end(), '\0');
                    ref.setStatus(QDataStream::ReadPastEnd);
                }
                return describe(v);
            }};
}

// Bytes that the writer adds as they are (e.g. a damaged text) and that are then read as a T.
template <class T>
Step damaged(const QString& name, const QByteArray& bytes)
{
    Step s = value<T>(name, T());
    s.write = [=](QDataStream& out) { out.writeRawData(bytes.constData(), int(bytes.size())); };
    return s;
}

// A record tag: peeked, then opened; the stream's failures against the checks the old reader made
// with QDataStream.
Step tag(quint16 code)
{
    return {QStringLiteral("tag %1").arg(code), [=](QDataStream& out) { out << qint16(code); },
            [=](InStream& in, QIODevice&) {
                const std::string peeked = failureText([&] { in.peekTag(); });
                QString peek = peeked == "no exception" ? QString::number(in.peekTag()) : QString::fromStdString(peeked);
                const std::string opened = failureText([&] {
                    in.openTag(code);
                    in.closeTag(code);
                });
                return peek + QLatin1Char('/') + QString::fromStdString(opened);
            },
            [=](QDataStream& ref) {
                char bytes[2];
                const QString peek = ref.status() != QDataStream::Ok || ref.device()->peek(bytes, 2) != 2
                                         ? QStringLiteral("Error reading from file")
                                         : QString::number(quint16(quint8(bytes[0]) << 8 | quint8(bytes[1])));
                qint16 stored = 0;
                ref >> stored;
                QString opened = QStringLiteral("no exception");
                if (ref.status() != QDataStream::Ok)
                    opened = QStringLiteral("Error reading from file");
                else if (quint16(stored) != code)
                    opened = QStringLiteral("Tag mismatch when trying to read opening tag %1").arg(code);
                return peek + QLatin1Char('/') + opened;
            }};
}

// The stream hands the device back; another reader then takes three bytes of it, and the stream
// must go on after them.
Step otherReader()
{
    return {QStringLiteral("other reader"), [](QDataStream& out) { out.writeRawData("abc", 3); },
            [](InStream& in, QIODevice& device) {
                const std::string checked = failureText([&] { in.checkRead(); });
                return QString::fromStdString(checked) + QLatin1Char('/') + describe(device.read(3));
            },
            [](QDataStream& ref) {
                const QString checked = ref.status() == QDataStream::Ok ? QStringLiteral("no exception")
                                                                         : QStringLiteral("Error reading from file");
                return checked + QLatin1Char('/') + describe(ref.device()->read(3));
            }};
}

std::vector<Step> everyValue()
{
    const QDateTime zoned(QDate(2026, 3, 29), QTime(1, 30, 15, 250), Qt::OffsetFromUTC, 3600);
    return {
        tag(0x0102),
        value<qint8>(QStringLiteral("int8"), -5),
        value<quint8>(QStringLiteral("uint8"), 0xF0),
        value<qint16>(QStringLiteral("int16"), -1234),
        value<quint16>(QStringLiteral("uint16"), 0xBEEF),
        value<qint32>(QStringLiteral("int32"), -123456789),
        value<quint32>(QStringLiteral("uint32"), 0xDEADBEEF),
        value<qint64>(QStringLiteral("int64"), -1234567890123456789LL),
        value<quint64>(QStringLiteral("uint64"), 0xFEDCBA9876543210ULL),
        value<bool>(QStringLiteral("bool"), true, true),
        value<double>(QStringLiteral("double"), -0.1, 7.5),
        value<float>(QStringLiteral("float"), 1.25f, 3.5f),
        value<QString>(QStringLiteral("text"), QStringLiteral("Cell \u00e9\U0001F600"), QStringLiteral("before")),
        value<QString>(QStringLiteral("empty text"), QLatin1String(""), QStringLiteral("before")),
        value<QString>(QStringLiteral("null text"), QString(), QStringLiteral("before")),
        value<QPoint>(QStringLiteral("point"), QPoint(-3, 70000)),
        value<QPointF>(QStringLiteral("real point"), QPointF(0.5, -2.25)),
        value<QSize>(QStringLiteral("size"), QSize(640, -1)),
        value<QSizeF>(QStringLiteral("real size"), QSizeF(1.5, 2.5)),
        value<QRect>(QStringLiteral("rect"), QRect(1, 2, 30, 40)),
        value<QRectF>(QStringLiteral("real rect"), QRectF(0.25, 0.5, 8, 9)),
        value<QUuid>(QStringLiteral("uuid"), QUuid(QStringLiteral("{6f1c7a62-2b7f-4d0e-9a53-0c9e6b3d2a11}")),
                     QUuid(QStringLiteral("{00000000-0000-0000-0000-000000000001}"))),
        value<QByteArray>(QStringLiteral("bytes"), QByteArray("\x01\x02\x03", 3), QByteArray("x")),
        value<QByteArray>(QStringLiteral("null bytes"), QByteArray(), QByteArray("x")),
        value<QDate>(QStringLiteral("date"), QDate(2026, 2, 28)),
        value<QTime>(QStringLiteral("time"), QTime(23, 59, 58, 999)),
        guarded<QDateTime>(QStringLiteral("zoned date"), zoned, &DataStreamCodec::readDateTime),
        guarded<QVariant>(QStringLiteral("variant"), QVariant(QVariantList{1, QStringLiteral("two"), 3.0}),
                          &DataStreamCodec::readVariant),
        guarded<QStringList>(QStringLiteral("text list"), QStringList{QStringLiteral("a"), QString()},
                             &DataStreamCodec::readStringList),
        otherReader(),
        raw(QStringLiteral("raw"), QByteArray("\x00\xFFraw", 5)),
        // Leaves the stream failed; the values after it still read.
        damaged<QString>(QStringLiteral("odd text"), QByteArray::fromHex("00000003")),
        value<quint16>(QStringLiteral("last"), 0x1234),
    };
}

// Values longer than the read-ahead buffer: a text and raw data.
std::vector<Step> longValues()
{
    QString text;
    for (int i = 0; i < 12000; ++i)
        text += QChar(u'a' + i % 26) + QString(QChar(0x4E00 + i % 100));
    QByteArray bytes;
    for (int i = 0; i < 70000; ++i)
        bytes += char(i * 7);
    return {value<quint32>(QStringLiteral("first"), 1), value<QString>(QStringLiteral("long text"), text),
            value<quint16>(QStringLiteral("between"), 2), raw(QStringLiteral("long raw"), bytes),
            otherReader(), value<QString>(QStringLiteral("long text again"), text), tag(0x7777)};
}

QByteArray writeSteps(const std::vector<Step>& steps)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    for (const Step& s : steps)
        s.write(out);
    return bytes;
}

struct Outcome {
    QStringList values;
    QString failure;
    // What the device still gives the next reader.
    QByteArray rest;

    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os)
{
    *os << o.values.join(QStringLiteral(" | ")).toStdString() << " => " << o.failure.toStdString() << ", "
        << o.rest.size() << " bytes left";
}

Outcome readWithStream(QIODevice& device, const std::vector<Step>& steps)
{
    Outcome o;
    BinaryInStream in;
    in.setDevice(&device);
    in.setVersion(CurrentStreamVersion);
    for (const Step& s : steps)
        o.values << s.read(in, device);
    o.failure = QString::fromStdString(failureText([&] { in.checkRead(); }));
    o.rest = device.readAll();
    return o;
}

Outcome readWithDataStream(QIODevice& device, const std::vector<Step>& steps)
{
    Outcome o;
    QDataStream ref(&device);
    for (const Step& s : steps)
        o.values << s.reference(ref);
    o.failure = ref.status() == QDataStream::Ok ? QStringLiteral("no exception")
                                                 : QStringLiteral("Error reading from file");
    o.rest = device.readAll();
    return o;
}

Outcome reference(const QByteArray& bytes, const std::vector<Step>& steps)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readWithDataStream(buffer, steps);
}

Outcome fromMemory(const QByteArray& bytes, const std::vector<Step>& steps)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readWithStream(buffer, steps);
}

Outcome fromFile(const TestSupport::TempDir& dir, const QByteArray& bytes, const std::vector<Step>& steps)
{
    QFile file(dir.write(QStringLiteral("stream"), bytes));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return readWithStream(file, steps);
}

// A pipe is a sequential device: nothing may be read ahead of it.
Outcome fromPipe(const QByteArray& bytes, const std::vector<Step>& steps)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    EXPECT_EQ(::write(fds[1], bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fds[1]);
    QFile pipe;
    EXPECT_TRUE(pipe.open(fds[0], QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle));
    EXPECT_TRUE(pipe.isSequential());
    return readWithStream(pipe, steps);
}

std::vector<Step> paddedBy(qint64 padding, std::vector<Step> steps)
{
    steps.insert(steps.begin(), raw(QStringLiteral("padding"), QByteArray(padding, '\x5A')));
    return steps;
}

TEST(BinaryReadAhead, EveryCutOfTheDataReadsAsTheDataStreamReadsIt)
{
    TestSupport::TempDir dir;
    const std::vector<Step> steps = everyValue();
    const QByteArray bytes = writeSteps(steps);
    ASSERT_LT(bytes.size(), 1000);
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        const QByteArray data = bytes.left(cut);
        const Outcome expected = reference(data, steps);
        EXPECT_EQ(fromMemory(data, steps), expected);
        EXPECT_EQ(fromFile(dir, data, steps), expected);
        EXPECT_EQ(fromPipe(data, steps), expected);
        if (cut == bytes.size()) {
            EXPECT_EQ(expected.values.back(), describe(quint16(0x1234)));
        }
    }
}

// Each value in turn lies across the buffer's edge, whole or with the data ending there.
TEST(BinaryReadAhead, ValuesAcrossTheBufferEdge)
{
    TestSupport::TempDir dir;
    const std::vector<Step> plain = everyValue();
    const qsizetype length = writeSteps(plain).size();
    for (qint64 padding = Edge - length; padding <= Edge; ++padding) {
        SCOPED_TRACE(padding);
        const std::vector<Step> steps = paddedBy(padding, plain);
        const QByteArray bytes = writeSteps(steps);
        for (const qsizetype cut : {bytes.size(), qsizetype(Edge), qsizetype(Edge + 1)}) {
            SCOPED_TRACE(cut);
            const QByteArray data = bytes.left(cut);
            const Outcome expected = reference(data, steps);
            EXPECT_EQ(fromMemory(data, steps), expected);
            if (padding % 16 == 0) {
                EXPECT_EQ(fromFile(dir, data, steps), expected);
            }
        }
    }
}

TEST(BinaryReadAhead, ValuesLongerThanTheBuffer)
{
    TestSupport::TempDir dir;
    const std::vector<Step> steps = longValues();
    const QByteArray bytes = writeSteps(steps);
    ASSERT_GT(bytes.size(), 3 * Edge);
    std::vector<qsizetype> cuts{bytes.size()};
    for (qsizetype cut = 0; cut < bytes.size(); cut += 4099)
        cuts.push_back(cut);
    for (qsizetype cut = bytes.size() - 40; cut < bytes.size(); ++cut)
        cuts.push_back(cut);
    for (const qsizetype cut : cuts) {
        SCOPED_TRACE(cut);
        const QByteArray data = bytes.left(cut);
        const Outcome expected = reference(data, steps);
        EXPECT_EQ(fromMemory(data, steps), expected);
        EXPECT_EQ(fromFile(dir, data, steps), expected);
        if (data.size() < 60000) { // what a pipe holds without a reader
            EXPECT_EQ(fromPipe(data, steps), expected);
        }
    }
}

// The device stands right after the last value decoded once the stream hands it back: after
// checkRead(), after setDevice() and when the stream goes; a device gone first is not touched.
TEST(BinaryReadAhead, TheDeviceIsHandedBackAfterTheLastValue)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        BinaryOutStream out;
        out.setDevice(&buffer);
        for (quint32 i = 0; i < 20000; ++i)
            out << i;
    }
    auto readSome = [](InStream& in, quint32 count) {
        quint32 v = 0;
        for (quint32 i = 0; i < count; ++i)
            in >> v;
        return v;
    };

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    {
        BinaryInStream in;
        in.setDevice(&buffer);
        EXPECT_EQ(readSome(in, 3), 2u);
        EXPECT_GT(buffer.pos(), 12); // read ahead
        in.checkRead();
        EXPECT_EQ(buffer.pos(), 12);
        // Reading goes on from the buffer, and from where another reader leaves the device.
        EXPECT_EQ(readSome(in, 2), 4u);
        in.checkRead();
        EXPECT_EQ(buffer.pos(), 20);
        buffer.seek(4 * 1000);
        EXPECT_EQ(readSome(in, 1), 1000u);
        in.checkRead();
        EXPECT_EQ(buffer.pos(), 4 * 1001);
        EXPECT_EQ(readSome(in, 9000), 10000u);
    }
    EXPECT_EQ(buffer.pos(), 4 * 10001);

    QBuffer other(&bytes);
    other.open(QIODevice::ReadOnly);
    {
        BinaryInStream in;
        in.setDevice(&buffer);
        EXPECT_EQ(readSome(in, 2), 10002u);
        in.setDevice(&other);
        EXPECT_EQ(buffer.pos(), 4 * 10003);
        EXPECT_EQ(readSome(in, 1), 0u);
    }
    EXPECT_EQ(other.pos(), 4);

    BinaryInStream outlives;
    {
        QBuffer gone(&bytes);
        gone.open(QIODevice::ReadOnly);
        outlives.setDevice(&gone);
        EXPECT_EQ(readSome(outlives, 5), 4u);
    }
}

// Equal short texts share their data, each reads as written whatever shares its slot, and a
// change to one leaves the others alone.
TEST(BinaryReadAhead, ShortTextsAreSharedYetIndependent)
{
    std::vector<QString> written;
    for (int i = 0; i < 3000; ++i)
        written.push_back(QStringLiteral("Range %1").arg((i * 7919) % 400));
    written.push_back(QString(32, QLatin1Char('x')));
    written.push_back(QString(32, QLatin1Char('x')));
    written.push_back(QString(33, QLatin1Char('y')));
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        BinaryOutStream out;
        out.setDevice(&buffer);
        for (const QString& s : written)
            out << s;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&buffer);
    std::vector<QString> read(written.size());
    for (QString& s : read)
        in >> s;
    in.checkRead();
    EXPECT_EQ(read, written);
    EXPECT_EQ(read[3000].constData(), read[3001].constData());

    QString again;
    in.setDevice(&buffer);
    buffer.seek(0);
    in >> again;
    EXPECT_EQ(again, written[0]);
    again[0] = QLatin1Char('r');
    EXPECT_EQ(read[0], written[0]);
}

// A huge stored text length over a short body fails at the end of the data: the text is taken in
// steps, never allocated at the stored length.
TEST(BinaryReadAhead, DamagedLengthsFailAtTheEndOfTheData)
{
    for (const char* hex : {"7FFFFFFE0041", "FFFFFFFE00410042"}) {
        SCOPED_TRACE(hex);
        QByteArray data = QByteArray::fromHex(hex);
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        BinaryInStream in;
        in.setDevice(&buffer);
        QString s = QStringLiteral("before");
        in >> s;
        EXPECT_TRUE(s.isNull());
        EXPECT_EQ(failureText([&] { in.checkRead(); }), "Error reading from file");
        EXPECT_TRUE(buffer.atEnd());
    }
}

} // namespace
