#include "archive/ClassRegistry.h"

#include "archive/Directory.h"
#include "archive/ObjectBase.h"

#include <map>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toLatin1().toStdString());
}

struct Tables {
    // Ordered by the code taken as unsigned, as the stored forms carry it.
    std::map<quint32, ClassRegistration> byCode;
    std::map<QString, ClassRegistration> byName;

    void add(const ClassRegistration& r)
    {
        if (byCode.count(quint32(r.code)) != 0)
            throw std::logic_error(
                QStringLiteral("Duplicate registration for code %1").arg(r.code).toLatin1().toStdString());
        byCode.emplace(quint32(r.code), r);
        byName.emplace(r.name, r); // keeps an earlier registration of the same name
    }

    Tables()
    {
        // The stream module's value types and container wrappers, in the order the stream module
        // registers them: the order decides which code a name shared by two codes resolves to.
        static const struct {
            int code;
            const char* name;
        } values[] = {
            {ClassCode::Int64, "int64"},       {ClassCode::Int32, "int32"},
            {ClassCode::Int16, "int16"},       {ClassCode::Int8, "int8"},
            {ClassCode::UInt64, "uint64"},     {ClassCode::UInt32, "uint32"},
            {ClassCode::UInt16, "uint16"},     {ClassCode::UInt8, "uint8"},
            {ClassCode::Float, "float"},       {ClassCode::Double, "double"},
            {ClassCode::Bool, "bool"},         {ClassCode::String, "string"},
            {ClassCode::List, "list"},         {ClassCode::Vector, "vector"},
            {ClassCode::Set, "set"},           {ClassCode::Map, "map"},
            {ClassCode::Uuid, "QUuid"},        {ClassCode::Pair, "pair"},
            {ClassCode::Null, "NULL"},         {ClassCode::Bitset, "bitset"},
            {ClassCode::Hash, "QHash"},        {ClassCode::ByteArray, "QByteArray"},
            {ClassCode::DateTime, "QDateTime"}, {ClassCode::Date, "QDate"},
            {ClassCode::BitVector, "bitvector"}, {ClassCode::Time, "QTime"},
            {ClassCode::Rect, "QRect"},        {ClassCode::Size, "QSize"},
            {ClassCode::PointF, "QPointF"},    {ClassCode::SizeF, "QSizeF"},
            {ClassCode::QtList, "QList"},      {ClassCode::Variant, "QVariant"},
            {ClassCode::StringList, "QStringList"}, {ClassCode::Array, "array"},
            {ClassCode::SystemDateTime, "DateTime"}, {ClassCode::Optional, "optional"},
            {ClassCode::RectF, "QRectF"},      {ClassCode::VariantWrapper, "variant"},
        };
        for (const auto& v : values)
            add({v.code, QString::fromLatin1(v.name), nullptr});

        // The archive core's structure records.
        add({ClassCode::OldFormatArchiveDatabase, QStringLiteral("OldFormatArchiveDatabase"), nullptr});
        add({ClassCode::ArchiveArray, QStringLiteral("ArchiveArray"), nullptr});
        add({ClassCode::ArchiveFileObjectPtr, QStringLiteral("ArchiveFileObjectPtr"), nullptr});
        add({ClassCode::ArchiveDatabase, QStringLiteral("ArchiveDatabase"), nullptr});
        add({ClassCode::ObjectBase, QStringLiteral("ObjectBase"),
             [] { return new Archive::ObjectBase(); }});
        add({ClassCode::DirectoryBase, QStringLiteral("DirectoryBase"),
             [] { return static_cast<Archive::ObjectBase*>(new DirectoryRecord()); }});
        add({ClassCode::ObjectTag, QStringLiteral("ObjectTag"),
             [] { return static_cast<Archive::ObjectBase*>(new Archive::ObjectTagRecord()); }});
    }
};

// Made on first use, so that registrars running as static initialisers of any module find the
// tables ready, with the built-in registrations first.
Tables& tables()
{
    static Tables t;
    return t;
}

} // namespace

void DirectoryTransponderBase::registerClass(const ClassRegistration& registration)
{
    tables().add(registration);
}

QString DirectoryTransponderBase::className(int code)
{
    const auto& byCode = tables().byCode;
    const auto it = byCode.find(quint32(code));
    if (it == byCode.end())
        fail(QStringLiteral("Bad registry lookup, number %1").arg(code));
    return it->second.name;
}

int DirectoryTransponderBase::classCode(const QString& name)
{
    const auto& byName = tables().byName;
    const auto it = byName.find(name);
    if (it == byName.end())
        fail(QStringLiteral("Bad registry lookup, string %1").arg(name));
    return it->second.code;
}

Archive::ObjectBase* DirectoryTransponderBase::createObject(int code)
{
    const auto& byCode = tables().byCode;
    const auto it = byCode.find(quint32(code));
    if (it == byCode.end())
        fail(QStringLiteral("Bad registry lookup, id %1").arg(code));
    if (it->second.factory == nullptr)
        fail(QStringLiteral("Trying to make an abstract object, id %1").arg(code));
    return it->second.factory();
}

Archive::ObjectBase* DirectoryTransponderBase::createObjectByName(const QString& name)
{
    const auto& byName = tables().byName;
    const auto it = byName.find(name);
    if (it == byName.end())
        fail(QStringLiteral("Bad registry lookup, tag %1").arg(name));
    return createObject(it->second.code);
}

bool DirectoryTransponderBase::isRegistered(int code)
{
    return tables().byCode.count(quint32(code)) != 0;
}

bool DirectoryTransponderBase::hasFactory(int code)
{
    const auto& byCode = tables().byCode;
    const auto it = byCode.find(quint32(code));
    return it != byCode.end() && it->second.factory != nullptr;
}

ClassRegistrar::ClassRegistrar(int code, const char* name, ClassFactory factory)
{
    DirectoryTransponderBase::registerClass({code, QString::fromUtf8(name), factory});
}
