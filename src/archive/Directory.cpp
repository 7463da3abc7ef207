#include "archive/Directory.h"

#include "archive/Stream.h"

#include <cmath>

DirectoryBase::~DirectoryBase() = default;

quint32 DirectoryBase::objectFor(double number) const
{
    const auto it = m_byNumber.find(number);
    return it == m_byNumber.end() ? Archive::INVALID_OBJECT : it->second;
}

std::optional<double> DirectoryBase::numberOf(quint32 objectId) const
{
    const auto it = m_byObject.find(objectId);
    if (it == m_byObject.end())
        return std::nullopt;
    return it->second;
}

bool DirectoryBase::assign(quint32 objectId, double number)
{
    const auto held = m_byNumber.find(number);
    if (held != m_byNumber.end())
        return held->second == objectId;
    release(objectId);
    m_byNumber.emplace(number, objectId);
    m_byObject.emplace(objectId, number);
    return true;
}

bool DirectoryBase::release(quint32 objectId)
{
    const auto it = m_byObject.find(objectId);
    if (it == m_byObject.end())
        return false;
    m_byNumber.erase(it->second);
    m_byObject.erase(it);
    return true;
}

void DirectoryBase::clear()
{
    m_byNumber.clear();
    m_byObject.clear();
}

void DirectoryBase::writeDirectory(OutStream& out) const
{
    out.openTag(ClassCode::Map, true);
    out << quint32(m_byNumber.size());
    for (const auto& [number, object] : m_byNumber)
        out << number << object;
    out.closeTag(ClassCode::Map);

    out.openTag(ClassCode::Map, true);
    out << quint32(m_byObject.size());
    for (const auto& [object, number] : m_byObject)
        out << object << number;
    out.closeTag(ClassCode::Map);
}

void DirectoryBase::readDirectory(InStream& in)
{
    std::map<double, quint32> byNumber;
    std::map<quint32, double> byObject;

    quint32 count = 0;
    in.openTag(ClassCode::Map);
    in >> count;
    for (quint32 i = 0; i < count; ++i) {
        double number = 0;
        quint32 object = 0;
        in >> number >> object;
        in.checkRead();
        if (!std::isnan(number)) // no number can be compared with NaN: such an entry is dropped
            byNumber[number] = object; // a repeated number takes the later object
    }
    in.closeTag(ClassCode::Map);

    in.openTag(ClassCode::Map);
    in >> count;
    for (quint32 i = 0; i < count; ++i) {
        quint32 object = 0;
        double number = 0;
        in >> object >> number;
        in.checkRead();
        if (!std::isnan(number))
            byObject[object] = number;
    }
    in.closeTag(ClassCode::Map);

    // The two maps are written in agreement. Should a damaged file disagree, the numbering by
    // number wins: every object keeps its lowest number, and the other view is rebuilt from it,
    // so that a number never names two objects nor an object two numbers.
    bool agree = byNumber.size() == byObject.size();
    for (auto it = byNumber.begin(); agree && it != byNumber.end(); ++it) {
        const auto found = byObject.find(it->second);
        agree = found != byObject.end() && found->second == it->first;
    }
    if (!agree) {
        byObject.clear();
        for (auto it = byNumber.begin(); it != byNumber.end();) {
            if (byObject.emplace(it->second, it->first).second)
                ++it;
            else
                it = byNumber.erase(it);
        }
    }
    m_byNumber = std::move(byNumber);
    m_byObject = std::move(byObject);
}

void DirectoryRecord::read(InStream& in)
{
    readDirectory(in);
}

void DirectoryRecord::write(OutStream& out) const
{
    writeDirectory(out);
}

quint32 DirectoryRecord::typeId() const
{
    return ClassCode::DirectoryBase;
}

Archive::ObjectBase* DirectoryRecord::clone() const
{
    auto* copy = new DirectoryRecord(*this);
    copy->objectId = Archive::INVALID_OBJECT;
    return copy;
}

void readArchiveDirectory(Archive::ObjectBase& base, DirectoryBase& directory, InStream& in)
{
    in.openTag(ClassCode::ObjectBase);
    base.Archive::ObjectBase::read(in);
    in.closeTag(ClassCode::ObjectBase);
    in.openTag(ClassCode::DirectoryBase);
    directory.readDirectory(in);
    in.closeTag(ClassCode::DirectoryBase);
}

void writeArchiveDirectory(const Archive::ObjectBase& base, const DirectoryBase& directory,
                           OutStream& out)
{
    out.openTag(ClassCode::ObjectBase, true);
    base.Archive::ObjectBase::write(out);
    out.closeTag(ClassCode::ObjectBase);
    out.openTag(ClassCode::DirectoryBase, true);
    directory.writeDirectory(out);
    out.closeTag(ClassCode::DirectoryBase);
}
