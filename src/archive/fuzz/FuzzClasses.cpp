#include "FuzzClasses.h"

#include "archive/ClassRegistry.h"
#include "archive/Directory.h"
#include "archive/ObjectBase.h"
#include "nimbet_core/SystemDateTime.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QTimeZone>
#include <QtCore/QUuid>

#include <boost/dynamic_bitset.hpp>

#include <memory>

namespace ArchiveFuzz {
namespace {

struct AllValues : Archive::ObjectBase {
    static constexpr int Code = 700;
    qint64 i64 = -1; qint32 i32 = -2; qint16 i16 = -3; qint8 i8 = -4;
    quint64 u64 = 1; quint32 u32 = 2; quint16 u16 = 3; quint8 u8 = 4;
    float f = 0.5f; double d = 0.25; bool b = true;
    QString s = QStringLiteral("text <&>");
    QPoint p{1, 2}; QPointF pf{0.5, 1.5};
    QByteArray bytes{"bytes"};
    QUuid uuid = QUuid::fromString(QStringLiteral("{12345678-9abc-def0-1234-56789abcdef0}"));
    QDateTime dateTime{QDate(2026, 1, 2), QTime(3, 4, 5, 6), QTimeZone("Europe/Berlin")};
    QDate date{2026, 1, 2}; QTime time{3, 4, 5, 6};
    QRect rect{1, 2, 3, 4}; QRectF rectF{0.5, 1, 2, 3}; QSize size{5, 6}; QSizeF sizeF{1.5, 2.5};
    QVariant variant{QVariantMap{{QStringLiteral("a"), QVariantList{1, 2.5, QStringLiteral("x")}}}};
    QStringList list{QStringLiteral("one"), QStringLiteral("two")};
    SystemDateTime systemTime = SystemDateTime::fromTimeT(1700000000);
    long l = -5; unsigned long ul = 5;
    boost::dynamic_bitset<unsigned long> bits{std::string("1011")};

    // The bit set is written only in the binary form (the XML form refuses raw data), after a
    // flag so that one class serves both forms.
    void read(InStream& in) override
    {
        in >> i64 >> i32 >> i16 >> i8 >> u64 >> u32 >> u16 >> u8 >> f >> d >> b >> s >> p >> pf >> bytes
            >> uuid >> dateTime >> date >> time >> rect >> rectF >> size >> sizeF >> variant >> list
            >> systemTime >> l >> ul;
        bool hasBits = false;
        in >> hasBits;
        if (hasBits)
            in >> bits;
    }
    void write(OutStream& out) const override
    {
        out << i64 << i32 << i16 << i8 << u64 << u32 << u16 << u8 << f << d << b << s << p << pf << bytes
            << uuid << dateTime << date << time << rect << rectF << size << sizeF << variant << list
            << systemTime << l << ul;
        out << withBits;
        if (withBits)
            out << bits;
    }
    quint32 typeId() const override { return Code; }
    ObjectBase* clone() const override { return new AllValues(*this); }
    bool withBits = true;
};

struct Holder : Archive::ObjectBase {
    static constexpr int Code = 701;
    std::unique_ptr<Archive::ObjectBase> held;
    quint32 after = 0;

    void read(InStream& in) override
    {
        const int code = in.peekTag();
        if (code == ClassCode::Null) {
            in.openTag(code);
            in.closeTag(code);
        } else {
            held.reset(DirectoryTransponderBase::createObject(code));
            in.openTag(code);
            held->read(in);
            in.closeTag(code);
        }
        in >> after;
    }
    void write(OutStream& out) const override
    {
        if (held) {
            out.openTag(int(held->typeId()), true);
            held->write(out);
            out.closeTag(int(held->typeId()));
        } else {
            out.openTag(ClassCode::Null, false);
            out.closeTag(ClassCode::Null);
        }
        out << after;
    }
    quint32 typeId() const override { return Code; }
};

struct Trigger;
using TriggerDirectory = ArchiveDirectory<Trigger, 16>;

} // namespace
} // namespace ArchiveFuzz

template <>
struct ArchiveDirectoryCode<ArchiveFuzz::Trigger, 16> {
    static constexpr quint32 value = 170;
};

namespace ArchiveFuzz {

void registerClasses()
{
    static const bool done = [] {
        DirectoryTransponderBase::registerClass({AllValues::Code, QStringLiteral("AllValues"),
                                                 &ClassRegistrar::make<AllValues>});
        DirectoryTransponderBase::registerClass({Holder::Code, QStringLiteral("Holder"),
                                                 &ClassRegistrar::make<Holder>});
        DirectoryTransponderBase::registerClass({170, QStringLiteral("TriggerDirectory"),
                                                 &ClassRegistrar::make<TriggerDirectory>});
        return true;
    }();
    (void)done;
}

void readObjects(InStream& in, int limit)
{
    for (int i = 0; i < limit; ++i) {
        in.setContextValue(0, i);
        const int code = in.peekTag();
        if (code == ClassCode::Null) {
            in.openTag(code);
            in.closeTag(code);
            continue;
        }
        std::unique_ptr<Archive::ObjectBase> object(DirectoryTransponderBase::createObject(code));
        in.openTag(code);
        object->read(in);
        in.closeTag(code);
        in.checkRead();
    }
}

void writeSample(OutStream& out, bool withBitSet)
{
    AllValues all;
    all.withBits = withBitSet;
    Holder holder;
    holder.held = std::make_unique<Archive::ObjectTagRecord>();
    TriggerDirectory directory;
    directory.assign(3, 1.5);
    directory.assign(4, 2);
    const Archive::ObjectBase* objects[] = {&all, &holder, &directory};
    for (const Archive::ObjectBase* o : objects) {
        out.openTag(int(o->typeId()), true);
        o->write(out);
        out.closeTag(int(o->typeId()));
    }
    out.openTag(ClassCode::Null, false);
    out.closeTag(ClassCode::Null);
}

} // namespace ArchiveFuzz
