#include "models/MediaClipModel.h"

#include "appengine/ArchiveCommand.h"
#include "appengine/NimbetApp.h"
#include "appengine/SetPropertyCommand.h"
#include "appengine/clipboard/Clipboard.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "commands/MediaClipCommands.h"
#include "model/DragPayloads.h"
#include "model/ObjectFolder.h"
#include "util/names/ObjectDisplayNames.h"

#include "archive/ArchiveAccess.h"
#include "archive/project/BrevixProjectResourceManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QIcon>

namespace {

quint32 clipArrayId() { return MediaClipModel::ArrayId; }

Archive::ConstObjectPtr<MediaClip> clip(quint32 id)
{
    if (!Archive::databaseExists())
        return {};
    return Archive::ConstObjectPtr<MediaClip>(Archive::getObject(MediaClipModel::ArrayId, id));
}

std::optional<ObjectFolderTree::Item> clipRecord(quint32 id)
{
    const auto c = clip(id);
    if (!c)
        return std::nullopt;
    return ObjectFolderTree::Item{c->getUserName(), QString(), id};
}

} // namespace

AbstractMediaClipModelProjectStrategy::~AbstractMediaClipModelProjectStrategy() = default;

// ---- The project strategy

MediaClipModelBrevixProjectStrategy::MediaClipModelBrevixProjectStrategy(const NimbetApp* application,
                                                                         const Clipboard* clipboard)
    : m_application(application)
    , m_clipboard(clipboard)
{
}

QString MediaClipModelBrevixProjectStrategy::mediaClipName(quint32 clipId) const { return mediaClipDisplayName(clipId); }

QString MediaClipModelBrevixProjectStrategy::resourcePath(const QUuid& resource) const
{
    const auto resources = Archive::databaseExists() ? projectResourceManager() : Archive::ConstObjectPtr<BrevixProjectResourceManager>();
    return resources ? resources->resourcePath(resource) : QString();
}

bool MediaClipModelBrevixProjectStrategy::resourceHasAnyOf(const QUuid& resource, quint32 mask) const
{
    const auto resources = Archive::databaseExists() ? projectResourceManager() : Archive::ConstObjectPtr<BrevixProjectResourceManager>();
    const ResourceRecord* record = resources ? resources->record(resource) : nullptr;
    if (!record)
        return false;
    for (int bit = 0; bit < 32; ++bit)
        if ((mask >> bit & 1u) && record->useCounts[std::size_t(bit)] != 0)
            return true;
    return false;
}

qint32 MediaClipModelBrevixProjectStrategy::folderOfMediaClip(quint32 clipId) const
{
    return UsageTracker::mediaClipFolder(clipId);
}

bool MediaClipModelBrevixProjectStrategy::importMediaClips(const QStringList& paths, qint32 folderId, qint32 position)
{
    return UndoController::instance().push(new ImportMediaClipCommand(paths, folderId, position));
}

bool MediaClipModelBrevixProjectStrategy::pasteMediaClips(const ObjectFolderTree& selection, qint32 folderId,
                                                          qint32 position)
{
    return UndoController::instance().push(new PasteMediaClipCommand(selection, folderId, position));
}

bool MediaClipModelBrevixProjectStrategy::moveMediaClips(const ObjectFolderTree& selection, qint32 folderId)
{
    return UndoController::instance().push(new MoveMediaClipCommand(selection, folderId));
}

bool MediaClipModelBrevixProjectStrategy::setMediaClipName(quint32 clipId, const QString& name)
{
    return UndoController::instance().push(new SetPropertyCommand<MediaClip, QString>(
        clipId, name, &MediaClip::getUserName, &MediaClip::setUserName,
        QCoreApplication::translate("QObject", "Set Media Clip Name"), &clipArrayId, 0, -1));
}

QString MediaClipModelBrevixProjectStrategy::projectFilePath() const
{
    return m_application ? m_application->projectFilePath() : QString();
}

QUuid MediaClipModelBrevixProjectStrategy::clipboardInstanceId() const
{
    return m_clipboard ? m_clipboard->activationId() : QUuid();
}

// ---- The clip list

MediaClipModel::MediaClipModel(AbstractMediaClipModelProjectStrategy* strategy, QObject* parent)
    : ObjectFolderModel(RootFolder, parent)
    , m_strategy(strategy)
    , m_missingIcon(QIcon(QStringLiteral("vlmr:/icons/media_file_missing.svg")).pixmap(32, 32))
{
}

MediaClipModel::~MediaClipModel() = default;

bool MediaClipModel::isFileMissing(quint32 clipId) const
{
    const auto found = m_missing.find(clipId);
    return found == m_missing.end() || found->second;
}

void MediaClipModel::refreshFile(quint32 clipId)
{
    const auto c = clip(clipId);
    const QString path = c ? m_strategy->resourcePath(c->resourceUuid()) : QString();
    m_missing[clipId] = path.isEmpty() || !QFile::exists(path);
}

QVariant MediaClipModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DecorationRole && itemAt(index.row()).arrayId == ArrayId)
        return isFileMissing(itemAt(index.row()).objectId) ? QVariant(m_missingIcon) : QVariant();
    return ObjectFolderModel::data(index, role);
}

bool MediaClipModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role == Qt::EditRole && index.isValid() && index.row() < rowCount()) {
        const Item& item = itemAt(index.row());
        if (item.arrayId == FolderArray && m_strategy->handlesFolderRename()
            && m_strategy->renameFolder(item.objectId, value.toString()))
            return true;
        if (item.arrayId == ArrayId && clip(item.objectId))
            return m_strategy->setMediaClipName(item.objectId, value.toString());
    }
    return ObjectFolderModel::setData(index, value, role);
}

QStringList MediaClipModel::mimeTypes() const
{
    return {QString::fromLatin1(FoldersType), QStringLiteral("text/uri-list")};
}

QMimeData* MediaClipModel::mimeData(const QModelIndexList& indexes) const
{
    const ObjectFolderTree root = selectionTree(indexes, ArrayId, clipRecord);
    if (root.isEmpty())
        return nullptr;
    auto* data = new QMimeData();
    data->setData(QString::fromLatin1(FoldersType), DragPayloads::writeFolderTree(m_strategy->clipboardInstanceId(), root));
    return data;
}

QStringList MediaClipModel::localFiles(const QByteArray& uriList)
{
    QStringList files;
    for (const QByteArray& line : uriList.split('\n')) {
        const QByteArray entry = line.trimmed();
        if (entry.isEmpty() || entry.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(entry, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (info.isFile())
            files << info.absoluteFilePath();
    }
    return files;
}

bool MediaClipModel::dropObjects(const QMimeData* data, qint32 targetFolderId, int row, Qt::DropAction action)
{
    if (!data)
        return false;
    if (data->hasFormat(QStringLiteral("text/uri-list"))) {
        const QStringList paths = localFiles(data->data(QStringLiteral("text/uri-list")));
        return !paths.isEmpty() && m_strategy->importMediaClips(paths, targetFolderId, row);
    }
    const QString type = QString::fromLatin1(FoldersType);
    if (!data->hasFormat(type))
        return false;
    ObjectFolderTree root;
    if (!DragPayloads::readFolderTree(data->data(type), root))
        return false;
    if (action == Qt::MoveAction)
        return m_strategy->moveMediaClips(root, targetFolderId);
    if (action == Qt::CopyAction)
        return m_strategy->pasteMediaClips(root, targetFolderId, row);
    return false;
}

void MediaClipModel::modelCleared() { m_missing.clear(); }

std::optional<ObjectFolderModel::Item> MediaClipModel::makeObjectItem(const Archive::ObjectTag& reference)
{
    if (reference.arrayId != ArrayId || !clip(reference.objectId))
        return std::nullopt;
    refreshFile(reference.objectId);
    return Item{ArrayId, reference.objectId, -1, m_strategy->mediaClipName(reference.objectId)};
}

void MediaClipModel::onMediaClipArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const auto previous = Archive::ConstObjectPtr<MediaClip>(change.oldObject());
        const auto current = Archive::ConstObjectPtr<MediaClip>(change.newObject());
        const quint32 id = change.objectId;
        const int row = rowOf(ArrayId, id);
        if (!previous && current) {
            if (row < 0)
                if (std::optional<Item> item = makeObjectItem(Archive::ObjectTag(0, ArrayId, id))) {
                    item->parentFolder = m_strategy->folderOfMediaClip(id);
                    appendItem(std::move(*item));
                }
        } else if (previous && !current) {
            if (row >= 0) {
                m_missing.erase(id);
                removeItemAt(row);
            }
        } else if (previous && current && row >= 0) {
            if (previous->resourceUuid() != current->resourceUuid())
                refreshFile(id);
            setItemName(row, m_strategy->mediaClipName(id));
            emitRowChanged(row);
        }
    }
}
