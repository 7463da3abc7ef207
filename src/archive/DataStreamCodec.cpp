#include "archive/DataStreamCodec.h"

#include "archive/project/IoResources.h"
#include "archive/project/IoMVariable.h"

#include <QtCore/QTimeZone>
#include <QtGui/QPolygon>
#include <QtGui/QPolygonF>

#include <array>
#include <stdexcept>

namespace DataStreamCodec {
namespace {

constexpr int MaxDepth = 64;

enum class Kind { Refused, Qt, List, Map, Hash, StringList, ByteArrayList, DateTime, Polygon, PolygonF };

// What a type id (in this program's Qt numbering) is read with.
Kind kindOf(int type)
{
    switch (type) {
    case QMetaType::UnknownType:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QBitArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QUrl:
    case QMetaType::QRect:
    case QMetaType::QRectF:
    case QMetaType::QSize:
    case QMetaType::QSizeF:
    case QMetaType::QLine:
    case QMetaType::QLineF:
    case QMetaType::QPoint:
    case QMetaType::QPointF:
    case QMetaType::QUuid:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::SChar:
    case QMetaType::QColor:
    case QMetaType::QTransform:
    case QMetaType::QMatrix4x4:
    case QMetaType::QVector2D:
    case QMetaType::QVector3D:
    case QMetaType::QVector4D:
    case QMetaType::QQuaternion:
        return Kind::Qt;
    case QMetaType::QVariantList:
        return Kind::List;
    case QMetaType::QVariantMap:
        return Kind::Map;
    case QMetaType::QVariantHash:
        return Kind::Hash;
    case QMetaType::QStringList:
        return Kind::StringList;
    case QMetaType::QByteArrayList:
        return Kind::ByteArrayList;
    case QMetaType::QDateTime:
        return Kind::DateTime;
    case QMetaType::QPolygon:
        return Kind::Polygon;
    case QMetaType::QPolygonF:
        return Kind::PolygonF;
    default:
        return Kind::Refused;
    }
}

// Streams of the Qt 5 formats number the GUI types from 64 and user types from 1024.
int typeFromStored(quint32 stored, const QDataStream& stream)
{
    if (stream.version() >= QDataStream::Qt_6_0)
        return stored >= QMetaType::User ? -1 : int(stored);
    if (stored >= 1024)
        return -1;
    // Qt 6 keeps the GUI types in the same order, with the slot of a removed matrix type left
    // empty, so the offset is the same for all of them.
    if (stored >= 64 && stored <= 87)
        return int(QMetaType::FirstGuiType + (stored - 64));
    if (stored >= 64)
        return -1;
    return int(stored);
}

bool ok(const QDataStream& s)
{
    return s.status() == QDataStream::Ok;
}

void corrupt(QDataStream& s)
{
    if (ok(s))
        s.setStatus(QDataStream::ReadCorruptData);
}

void readVariantAt(QDataStream& s, QVariant& value, int depth);

// The custom types a stored variant may hold: each under its fixed code, written as its own
// data-stream form after the code and a null flag of 0.
struct CustomType {
    quint32 code;
    QMetaType type;
    void (*write)(QDataStream&, const QVariant&);
    QVariant (*read)(QDataStream&);
};

template <class T>
CustomType custom(quint32 code)
{
    return {code, QMetaType::fromType<T>(), [](QDataStream& s, const QVariant& v) { s << v.value<T>(); },
            [](QDataStream& s) {
                T value;
                s >> value;
                return QVariant::fromValue(value);
            }};
}

const std::array<CustomType, 6>& customTypes()
{
    static const std::array<CustomType, 6> types{
        custom<DeviceResource>(CustomVariantCode::DeviceResource),
        custom<DigitalInputResource>(CustomVariantCode::DigitalInputResource),
        custom<DigitalOutputResource>(CustomVariantCode::DigitalOutputResource),
        custom<AnalogInputResource>(CustomVariantCode::AnalogInputResource),
        custom<SerialResource>(CustomVariantCode::SerialResource),
        custom<IoMVariable>(CustomVariantCode::IoMVariable),
    };
    return types;
}

const CustomType* customOf(QMetaType type)
{
    for (const CustomType& c : customTypes())
        if (c.type == type)
            return &c;
    return nullptr;
}

const CustomType* customOfCode(quint32 code)
{
    for (const CustomType& c : customTypes())
        if (c.code == code)
            return &c;
    return nullptr;
}

template <class Element, class Append>
void readCounted(QDataStream& s, Append append)
{
    quint32 count = 0;
    s >> count;
    // No reservation by the stored count: the data may be far shorter than it claims.
    for (quint32 i = 0; i < count && ok(s); ++i) {
        Element e;
        s >> e;
        if (ok(s))
            append(std::move(e));
    }
}

template <class Container>
void readVariantMap(QDataStream& s, Container& map, int depth)
{
    quint32 count = 0;
    s >> count;
    for (quint32 i = 0; i < count && ok(s); ++i) {
        QString key;
        QVariant v;
        s >> key;
        readVariantAt(s, v, depth + 1);
        if (ok(s))
            map.insert(key, v);
    }
}

void readVariantAt(QDataStream& s, QVariant& value, int depth)
{
    value = QVariant();
    if (depth > MaxDepth) {
        corrupt(s);
        return;
    }
    QIODevice* device = s.device();
    char head[4];
    if (device == nullptr || device->peek(head, 4) != 4) {
        if (ok(s))
            s.setStatus(QDataStream::ReadPastEnd);
        return;
    }
    const auto* u = reinterpret_cast<const uchar*>(head);
    const quint32 stored = s.byteOrder() == QDataStream::BigEndian
                               ? (quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | u[3])
                               : (quint32(u[3]) << 24 | quint32(u[2]) << 16 | quint32(u[1]) << 8 | u[0]);
    if (const CustomType* c = customOfCode(stored)) {
        quint32 code = 0;
        qint8 isNull = 0;
        s >> code >> isNull;
        // A null flag means a default-made value: no writer stores one, so the data is damaged.
        if (isNull != 0) {
            corrupt(s);
            return;
        }
        value = c->read(s);
        if (!ok(s))
            value = QVariant();
        return;
    }
    const int type = typeFromStored(stored, s);
    const Kind kind = type < 0 ? Kind::Refused : kindOf(type);
    if (kind == Kind::Refused) {
        corrupt(s);
        return;
    }
    if (kind == Kind::Qt) {
        s >> value;
        return;
    }
    quint32 skipType = 0;
    qint8 isNull = 0;
    s >> skipType >> isNull;
    switch (kind) {
    case Kind::List: {
        QVariantList list;
        quint32 count = 0;
        s >> count;
        for (quint32 i = 0; i < count && ok(s); ++i) {
            QVariant v;
            readVariantAt(s, v, depth + 1);
            if (ok(s))
                list.append(v);
        }
        value = list;
        break;
    }
    case Kind::Map: {
        QVariantMap map;
        readVariantMap(s, map, depth);
        value = map;
        break;
    }
    case Kind::Hash: {
        QVariantHash hash;
        readVariantMap(s, hash, depth);
        value = hash;
        break;
    }
    case Kind::StringList: {
        QStringList list;
        readStringList(s, list);
        value = list;
        break;
    }
    case Kind::ByteArrayList: {
        QByteArrayList list;
        readCounted<QByteArray>(s, [&](QByteArray&& b) { list.append(std::move(b)); });
        value = QVariant::fromValue(list);
        break;
    }
    case Kind::DateTime: {
        QDateTime dt;
        readDateTime(s, dt);
        value = dt;
        break;
    }
    case Kind::Polygon: {
        QPolygon polygon;
        readCounted<QPoint>(s, [&](QPoint&& p) { polygon.append(p); });
        value = polygon;
        break;
    }
    case Kind::PolygonF: {
        QPolygonF polygon;
        readCounted<QPointF>(s, [&](QPointF&& p) { polygon.append(p); });
        value = polygon;
        break;
    }
    case Kind::Refused:
    case Kind::Qt:
        break;
    }
    if (!ok(s))
        value = QVariant();
}

// True when the value is or holds a custom type, which Qt's own writer would store by name.
bool holdsCustom(const QVariant& value)
{
    if (customOf(value.metaType()))
        return true;
    switch (value.metaType().id()) {
    case QMetaType::QVariantList:
        for (const QVariant& v : value.toList())
            if (holdsCustom(v))
                return true;
        return false;
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (holdsCustom(it.value()))
                return true;
        return false;
    }
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            if (holdsCustom(it.value()))
                return true;
        return false;
    }
    default:
        return false;
    }
}

// Writes as QDataStream does, with custom types under their codes: containers that hold one are
// written element by element in Qt's container form.
void writeVariantAt(QDataStream& s, const QVariant& value)
{
    if (const CustomType* c = customOf(value.metaType())) {
        s << c->code << qint8(0);
        c->write(s, value);
        return;
    }
    if (!holdsCustom(value)) {
        s << value;
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        s << quint32(QMetaType::QVariantList) << qint8(0) << quint32(list.size());
        for (const QVariant& v : list)
            writeVariantAt(s, v);
        break;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        s << quint32(QMetaType::QVariantMap) << qint8(0) << quint32(map.size());
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            s << it.key();
            writeVariantAt(s, it.value());
        }
        break;
    }
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        s << quint32(QMetaType::QVariantHash) << qint8(0) << quint32(hash.size());
        for (auto it = hash.cbegin(); it != hash.cend(); ++it) {
            s << it.key();
            writeVariantAt(s, it.value());
        }
        break;
    }
    default:
        s << value;
        break;
    }
}

void checkWritable(const QVariant& value, int depth)
{
    if (customOf(value.metaType()) && depth <= MaxDepth)
        return;
    const int type = value.metaType().id();
    const Kind kind = (type >= QMetaType::User || depth > MaxDepth) ? Kind::Refused : kindOf(type);
    if (kind == Kind::Refused) {
        const char* name = value.metaType().name();
        throw std::runtime_error(QStringLiteral("Unable to store a variant of type %1")
                                     .arg(QString::fromLatin1(name ? name : "unknown"))
                                     .toLatin1()
                                     .toStdString());
    }
    if (kind == Kind::List) {
        for (const QVariant& v : value.toList())
            checkWritable(v, depth + 1);
    } else if (kind == Kind::Map) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            checkWritable(it.value(), depth + 1);
    } else if (kind == Kind::Hash) {
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            checkWritable(it.value(), depth + 1);
    }
}

} // namespace

void writeVariant(QDataStream& stream, const QVariant& value)
{
    checkWritable(value, 0);
    writeVariantAt(stream, value);
}

void readVariant(QDataStream& stream, QVariant& value)
{
    readVariantAt(stream, value, 0);
}

void readStringList(QDataStream& stream, QStringList& value)
{
    QStringList list;
    readCounted<QString>(stream, [&](QString&& text) { list.append(std::move(text)); });
    value = ok(stream) ? list : QStringList();
}

// A date, a time, the time spec, and for spec 2 the offset, for spec 3 the zone. A zone is made only
// from a name the system lists: a stored name must never lead to opening an arbitrary file.
void readDateTime(QDataStream& s, QDateTime& value)
{
    QDate date;
    QTime time;
    qint8 spec = 0;
    s >> date >> time >> spec;
    value = QDateTime();
    if (!ok(s))
        return;
    switch (spec) {
    case Qt::LocalTime:
        value = QDateTime(date, time, Qt::LocalTime);
        break;
    case Qt::UTC:
        value = QDateTime(date, time, Qt::UTC);
        break;
    case Qt::OffsetFromUTC: {
        qint32 offset = 0;
        s >> offset;
        value = QDateTime(date, time, Qt::OffsetFromUTC, offset);
        break;
    }
    case Qt::TimeZone: {
        QString id;
        s >> id;
        QTimeZone zone;
        if (id == QLatin1String("OffsetFromUtc")) {
            qint32 offset = 0;
            QString name;
            QString abbreviation;
            qint32 territory = 0;
            QString comment;
            s >> id >> offset >> name >> abbreviation >> territory >> comment;
            if (QTimeZone::isTimeZoneIdAvailable(id.toUtf8()))
                zone = QTimeZone(id.toUtf8());
            else if (!id.isEmpty() && offset >= -14 * 3600 && offset <= 14 * 3600)
                zone = QTimeZone(id.toUtf8(), offset, name, abbreviation,
                                 territory >= 0 && territory <= int(QLocale::LastTerritory)
                                     ? QLocale::Territory(territory)
                                     : QLocale::AnyTerritory,
                                 comment);
        } else if (QTimeZone::isTimeZoneIdAvailable(id.toUtf8())) {
            zone = QTimeZone(id.toUtf8());
        }
        if (ok(s))
            value = QDateTime(date, time, zone);
        break;
    }
    default:
        corrupt(s);
        break;
    }
}

} // namespace DataStreamCodec
