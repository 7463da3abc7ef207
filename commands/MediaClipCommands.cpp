#include "commands/MediaClipCommands.h"

#include "appengine/UserPrompts.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "media/MediaDecoder.h"
#include "model/ObjectFolder.h"

#include "archive/ArchiveAccess.h"
#include "archive/project/BrevixProjectResourceManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

#include <limits>

namespace {

constexpr quint32 ClipArray = 7;

QString tr(const char* text) { return QCoreApplication::translate("QObject", text); }

bool canImport(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    MediaDecoder decoder;
    return decoder.open(info.absoluteFilePath());
}

// Adds the clip, files it in the folder at the position; returns its id.
quint32 addClip(MediaClip* clip, quint32 folderId, int position)
{
    Archive::ObjectPtr object(clip);
    clip->setUserNumber(qint32(UsageTracker::takeNextMediaClipNumber()));
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(ClipArray, id, object);
    if (auto* folder = Archive::editObject(ObjectFolder::ArrayId, folderId).as<ObjectFolder>())
        folder->insertObject(Archive::ObjectTag(0, ClipArray, id), position);
    UsageTracker::setMediaClipFolder(id, qint32(folderId));
    return id;
}

} // namespace

// ---- Import

ImportMediaClipCommand::ImportMediaClipCommand(const QStringList& paths, qint32 folderId, int position,
                                               QUndoCommand* parent)
    : SnapshotArchiveCommand(tr("Import Media Clip"), parent)
    , m_paths(paths)
    , m_folder(folderId)
    , m_position(position)
{
}

bool ImportMediaClipCommand::prepare()
{
    m_importable.clear();
    for (const QString& path : m_paths)
        if (canImport(path))
            m_importable << QFileInfo(path).absoluteFilePath();
    if (m_importable.isEmpty()) {
        UserPrompts::current().information(text(), tr("The media clips were not able to be imported."));
        return false;
    }
    if (m_importable.size() < m_paths.size()
        && !UserPrompts::current().question(text(), tr("Some clips were not able to be imported.") + QStringLiteral("\n\n")
                                                        + tr("Do you wish to continue importing the other clips?")))
        return false;
    const quint32 capacity = Archive::objectCapacity(ClipArray);
    const quint32 used = Archive::objectCount(ClipArray);
    if (used > capacity || capacity - used < quint32(m_importable.size())) {
        UserPrompts::current().information(text(), tr("There is insufficient capacity to add this media."));
        return false;
    }
    return m_folder >= 0 && Archive::getObject(ObjectFolder::ArrayId, quint32(m_folder));
}

void ImportMediaClipCommand::edit()
{
    m_created.clear();
    BrevixProjectResourceManager* resources = editProjectResourceManager();
    int position = m_position < 0 ? std::numeric_limits<int>::max() : m_position;
    for (const QString& path : m_importable) {
        auto* clip = new MediaClip();
        clip->setPath(path);
        if (resources)
            clip->setResourceUuid(resources->addFile(path));
        m_created.push_back(addClip(clip, quint32(m_folder), position));
        if (position != std::numeric_limits<int>::max())
            ++position;
    }
}

// ---- Paste

PasteMediaClipCommand::PasteMediaClipCommand(const ObjectFolderTree& root, qint32 folderId, int position,
                                             QUndoCommand* parent)
    : PasteFolderTreeCommand(tr("Paste Media Clip"), ClipArray, root, folderId, position, parent)
{
}

bool PasteMediaClipCommand::createItem(const ObjectFolderTree::Item& record, quint32 folderId, quint32& id)
{
    const auto source = Archive::ConstObjectPtr<MediaClip>(Archive::getObjectInContext(ClipArray, record.objectId));
    if (!source)
        return false;
    auto* clip = new MediaClip();
    clip->setUserName(record.name);
    clip->setPath(source->path());
    clip->setResourceUuid(source->resourceUuid());
    id = addClip(clip, folderId, std::numeric_limits<int>::max());
    return true;
}

// ---- Move

MoveMediaClipCommand::MoveMediaClipCommand(const ObjectFolderTree& root, qint32 folderId, QUndoCommand* parent)
    : MoveFolderTreeCommand(tr("Move Media Clip"), ClipArray, root, folderId, &UsageTracker::mediaClipFolder,
                            &UsageTracker::setMediaClipFolder, parent)
{
}
