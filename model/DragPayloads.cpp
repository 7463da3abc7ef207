#include "model/DragPayloads.h"

#include <QtCore/QDataStream>
#include <QtCore/QMimeData>

namespace {

// The least bytes a record can take: a null QString is 4 bytes, each int32 4.
constexpr qint64 MinFolderRecordBytes = 4 + 4 + 4 + 4;
constexpr qint64 MinItemRecordBytes = 4 + 4 + 4;

void writeRecord(QDataStream& out, const ObjectFolderTree& record)
{
    out << record.name << record.folderId << qint32(record.folders.size());
    for (const ObjectFolderTree& folder : record.folders)
        writeRecord(out, folder);
    out << qint32(record.items.size());
    for (const ObjectFolderTree::Item& item : record.items)
        out << item.name << item.source << qint32(item.objectId);
}

qint64 bytesLeft(const QDataStream& in) { return in.device()->bytesAvailable(); }

bool readCount(QDataStream& in, qint64 minRecordBytes, qint32& count)
{
    in >> count;
    return in.status() == QDataStream::Ok && count >= 0 && qint64(count) * minRecordBytes <= bytesLeft(in);
}

bool readRecord(QDataStream& in, ObjectFolderTree& record, int depth)
{
    if (depth > DragPayloads::MaxFolderDepth)
        return false;
    in >> record.name;
    if (in.status() != QDataStream::Ok)
        return false;
    in >> record.folderId;
    qint32 count = 0;
    if (in.status() != QDataStream::Ok || !readCount(in, MinFolderRecordBytes, count))
        return false;
    record.folders.resize(std::size_t(count));
    for (ObjectFolderTree& folder : record.folders)
        if (!readRecord(in, folder, depth + 1))
            return false;
    if (!readCount(in, MinItemRecordBytes, count))
        return false;
    record.items.resize(std::size_t(count));
    for (ObjectFolderTree::Item& item : record.items) {
        in >> item.name;
        if (in.status() != QDataStream::Ok)
            return false;
        in >> item.source;
        if (in.status() != QDataStream::Ok)
            return false;
        qint32 id = 0;
        in >> id;
        if (in.status() != QDataStream::Ok)
            return false;
        item.objectId = quint32(id);
    }
    return true;
}

} // namespace

quint32 ObjectFolderTree::folderCount() const
{
    quint32 count = quint32(folders.size());
    for (const ObjectFolderTree& folder : folders)
        count += folder.folderCount();
    return count;
}

quint32 ObjectFolderTree::itemCount() const
{
    quint32 count = quint32(items.size());
    for (const ObjectFolderTree& folder : folders)
        count += folder.itemCount();
    return count;
}

namespace DragPayloads {

QByteArray writeFolderTree(const QUuid& instance, const ObjectFolderTree& root)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << FolderTreeVersion << instance;
    writeRecord(out, root);
    return bytes;
}

bool readFolderTree(const QByteArray& bytes, ObjectFolderTree& root, QUuid* instance)
{
    root = ObjectFolderTree();
    QDataStream in(bytes);
    qint16 version = 0;
    in >> version;
    if (in.status() != QDataStream::Ok || version != FolderTreeVersion)
        return false;
    QUuid id;
    in >> id;
    if (in.status() != QDataStream::Ok)
        return false;
    ObjectFolderTree read;
    if (!readRecord(in, read, 0))
        return false;
    root = std::move(read);
    if (instance)
        *instance = id;
    return true;
}

QByteArray writePresetType(qint32 arrayId, qint32 objectId)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << arrayId << objectId;
    return bytes;
}

bool readPresetType(const QByteArray& bytes, qint32& arrayId, qint32& objectId)
{
    QDataStream in(bytes);
    qint32 a = 0, o = 0;
    in >> a >> o;
    if (in.status() != QDataStream::Ok)
        return false;
    arrayId = a;
    objectId = o;
    return true;
}

QMimeData* presetTypeMimeData(qint32 arrayId, qint32 objectId)
{
    auto* data = new QMimeData();
    data->setData(QString::fromLatin1(PresetType), writePresetType(arrayId, objectId));
    return data;
}

} // namespace DragPayloads
