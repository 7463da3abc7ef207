#include "model/ObjectFolder.h"

#include "model/LegacyStreamedData.h"
#include "model/StreamSupport.h"

#include "archive/ArchiveAccess.h"

#include <algorithm>

MODEL_REGISTER_CLASS(ObjectFolder)
MODEL_REGISTER_CLASS(MediaClip)
MODEL_REGISTER_CLASS(ResourceKeys)

namespace {

template <class T>
int insertUnique(QList<T>& list, const T& item, int position)
{
    const qsizetype at = list.indexOf(item);
    if (at >= 0)
        return int(at);
    const int used = std::clamp(position, 0, int(list.size()));
    list.insert(used, item);
    return used;
}

template <class T>
int removeItem(QList<T>& list, const T& item)
{
    const qsizetype at = list.indexOf(item);
    if (at >= 0)
        list.removeAt(at);
    return int(at);
}

} // namespace

int ObjectFolder::insertObject(const Archive::ObjectTag& tag, int position)
{
    return insertUnique(m_objects, tag, position);
}

int ObjectFolder::removeObject(const Archive::ObjectTag& tag)
{
    return removeItem(m_objects, tag);
}

int ObjectFolder::indexOfObject(const Archive::ObjectTag& tag) const
{
    return int(m_objects.indexOf(tag));
}

int ObjectFolder::insertSubfolder(quint32 folderId, int position)
{
    return insertUnique(m_subfolderIds, folderId, position);
}

int ObjectFolder::removeSubfolder(quint32 folderId)
{
    return removeItem(m_subfolderIds, folderId);
}

int ObjectFolder::indexOfSubfolder(quint32 folderId) const
{
    return int(m_subfolderIds.indexOf(folderId));
}

void ObjectFolder::clear()
{
    m_objects.clear();
    m_subfolderIds.clear();
}

bool ObjectFolder::isInsideFolder(quint32 arrayId, quint32 ancestorId, quint32 folderId)
{
    std::set<quint32> visited;
    quint32 current = folderId;
    while (visited.insert(current).second) {
        const Archive::ConstObjectPtr<ObjectFolder> folder(Archive::getObject(arrayId, current));
        if (!folder)
            return false;
        current = folder->parentFolderId();
        if (current == TopLevel)
            return false;
        if (current == ancestorId)
            return true;
    }
    return false;
}

void ObjectFolder::read(InStream& in)
{
    in >> m_userName;
    m_objects.clear();
    Model::readCounted(in, ClassCode::QtList, [&](InStream& i) {
        Archive::ObjectTag tag;
        i.openTag(ClassCode::ObjectTag);
        tag.read(i);
        i.closeTag(ClassCode::ObjectTag);
        m_objects.append(tag);
    });
    in >> m_parentFolderId;
    Model::readQList(in, m_subfolderIds);
}

void ObjectFolder::write(OutStream& out) const
{
    out << m_userName;
    Model::writeCounted(out, ClassCode::QtList, m_objects, [](OutStream& o, const Archive::ObjectTag& tag) {
        o.openTag(ClassCode::ObjectTag, true);
        tag.write(o);
        o.closeTag(ClassCode::ObjectTag);
    });
    out << m_parentFolderId;
    Model::writeQList(out, m_subfolderIds);
}

void MediaClip::read(InStream& in)
{
    const quint16 v = in.version();
    m_userObjectId.readInOwner(in, UserObjectId::FramedSince, UserObjectId::FlatOrder::NameFirst);
    m_resourceUuid = QUuid();
    m_path.clear();
    if (v <= 14) {
        QString dropped;
        in >> dropped;
    } else if (v <= 61) {
        quint32 oldResource = 0;
        in >> oldResource;
        const LegacyStreamedDataPtr legacy = ::legacyStreamedData(in.contextValue(LegacyStreamedData::ContextIndex));
        if (oldResource != 0xFFFFFFFF && legacy)
            legacy->resources.mediaClips[in.contextValue(0).toUInt()] = int(oldResource);
    } else {
        in >> m_resourceUuid >> m_path;
    }
    if (v <= 107) {
        double a = 0;
        double b = 0;
        in >> a >> b;
        if (v >= 12) {
            quint32 c = 0;
            quint32 d = 0;
            in >> c >> d;
        }
        if (v >= 100) {
            QString e;
            in >> e;
        }
    }
}

void MediaClip::write(OutStream& out) const
{
    m_userObjectId.writeInOwner(out);
    out << m_resourceUuid << m_path;
}

QString ResourceKeys::getKey(qint32 number) const
{
    if (number == -1)
        return {};
    const auto it = m_keys.find(number);
    return it == m_keys.end() ? QString() : it->second;
}

std::set<qint32> ResourceKeys::getNumbersForKey(const QString& key) const
{
    std::set<qint32> numbers;
    for (const auto& [number, text] : m_keys)
        if (text == key)
            numbers.insert(number);
    return numbers;
}

QList<int> ResourceKeys::keysOfPath(const QString& path) const
{
    QList<int> keys;
    for (const qint32 number : getNumbersForKey(path))
        keys.append(number);
    return keys;
}

void ResourceKeys::read(InStream& in)
{
    quint32 ignored = 0;
    in >> ignored;
    Model::readMap(in, m_keys);
}

void ResourceKeys::write(OutStream& out) const
{
    // The reader expects one uint32 before the map; writing it keeps what we write readable.
    out << quint32(m_keys.size());
    Model::writeMap(out, m_keys);
}
