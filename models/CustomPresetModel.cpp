#include "models/CustomPresetModel.h"

#include "appengine/SetPropertyCommand.h"
#include "appengine/clipboard/Clipboard.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "commands/CustomPresetCommands.h"
#include "model/DragPayloads.h"
#include "model/ObjectFolder.h"
#include "programming/CustomPreset.h"
#include "programming/presets/CustomPresetBuilder.h"
#include "util/names/ObjectDisplayNames.h"

#include "archive/ArchiveAccess.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtGui/QImage>

namespace {

quint32 presetArrayId() { return CustomPreset::ArrayId; }

Archive::ConstObjectPtr<CustomPreset> preset(quint32 id)
{
    if (!Archive::databaseExists())
        return {};
    return Archive::ConstObjectPtr<CustomPreset>(Archive::getObject(CustomPreset::ArrayId, id));
}

std::optional<ObjectFolderTree::Item> presetRecord(quint32 id)
{
    const auto p = preset(id);
    if (!p)
        return std::nullopt;
    return ObjectFolderTree::Item{p->getUserName(), p->source, id};
}

} // namespace

CustomPresetModel::CustomPresetModel(const Clipboard* clipboard, QObject* parent)
    : ObjectFolderModel(RootFolder, parent)
    , m_clipboard(clipboard)
{
}

CustomPresetModel::~CustomPresetModel() = default;

QUuid CustomPresetModel::instanceId() const { return m_clipboard ? m_clipboard->activationId() : QUuid(); }

QPixmap CustomPresetModel::renderThumbnail(quint32 presetId)
{
    const auto p = preset(presetId);
    if (!p)
        return QPixmap();
    QImage image(ThumbnailSize, ThumbnailSize, QImage::Format_RGB32);
    bool rendered = false;
    if (!p->source.isEmpty()) {
        CustomPresetBuilder builder(p->source, p->properties);
        // One budget for the whole thumbnail: a looping script ends in bounded time.
        builder.sandbox().setInstructionBudget(ThumbnailInstructionBudget);
        if (builder.initialise(ThumbnailFrames, ThumbnailSize, ThumbnailSize, false)) {
            rendered = true;
            builder.sandbox().startRun();
            for (int y = 0; y < ThumbnailSize && rendered; ++y)
                for (int x = 0; x < ThumbnailSize && rendered; ++x) {
                    int r = 0, g = 0, b = 0;
                    rendered = builder.pixel(0, x, y, r, g, b);
                    image.setPixel(x, y, qRgb(r, g, b));
                }
        }
    }
    if (!rendered)
        image.fill(Qt::black);
    return QPixmap::fromImage(image);
}

QVariant CustomPresetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DecorationRole && index.data(ArrayIdRole).toUInt() == ArrayId) {
        const quint32 id = itemAt(index.row()).objectId;
        auto found = m_thumbnails.find(id);
        if (found == m_thumbnails.end())
            found = m_thumbnails.emplace(id, renderThumbnail(id)).first;
        return found->second;
    }
    return ObjectFolderModel::data(index, role);
}

bool CustomPresetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount()
        || index.data(ArrayIdRole).toUInt() != ArrayId)
        return ObjectFolderModel::setData(index, value, role);
    const quint32 id = index.data(ObjectIdRole).toUInt();
    if (!preset(id))
        return false;
    auto* command = new SetPropertyCommand<CustomPreset, QString>(
        id, value.toString(), &CustomPreset::getUserName, &CustomPreset::setUserName,
        QCoreApplication::translate("ObjectFolderModel", "Set Custom Preset Name"), &presetArrayId, 0, -1);
    return UndoController::instance().push(command);
}

QStringList CustomPresetModel::mimeTypes() const
{
    return {QString::fromLatin1(DragPayloads::CustomPresetFoldersType)};
}

QMimeData* CustomPresetModel::mimeData(const QModelIndexList& indexes) const
{
    const ObjectFolderTree root = selectionTree(indexes, ArrayId, presetRecord);
    if (root.isEmpty())
        return nullptr;
    auto* data = new QMimeData();
    data->setData(QString::fromLatin1(DragPayloads::CustomPresetFoldersType),
                  DragPayloads::writeFolderTree(instanceId(), root));
    if (root.folders.empty() && root.items.size() == 1) {
        data->setData(QStringLiteral("text/plain"), root.items.front().source.toUtf8());
        data->setData(QString::fromLatin1(DragPayloads::PresetType),
                      DragPayloads::writePresetType(qint32(ArrayId), qint32(root.items.front().objectId)));
    }
    return data;
}

bool CustomPresetModel::dropObjects(const QMimeData* data, qint32 targetFolderId, int row, Qt::DropAction action)
{
    const QString type = QString::fromLatin1(DragPayloads::CustomPresetFoldersType);
    if (!data || !data->hasFormat(type))
        return false;
    ObjectFolderTree root;
    if (!DragPayloads::readFolderTree(data->data(type), root))
        return false;
    if (action == Qt::MoveAction)
        return UndoController::instance().push(new MoveCustomPresetCommand(root, targetFolderId));
    if (action == Qt::CopyAction)
        return UndoController::instance().push(new PasteCustomPresetCommand(root, targetFolderId, row));
    return false;
}

void CustomPresetModel::modelCleared() { m_thumbnails.clear(); }

std::optional<ObjectFolderModel::Item> CustomPresetModel::makeObjectItem(const Archive::ObjectTag& reference)
{
    if (reference.arrayId != ArrayId || !preset(reference.objectId))
        return std::nullopt;
    return Item{ArrayId, reference.objectId, -1, customPresetDisplayName(reference.objectId)};
}

void CustomPresetModel::onCustomPresetArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const auto previous = Archive::ConstObjectPtr<CustomPreset>(change.oldObject());
        const auto current = Archive::ConstObjectPtr<CustomPreset>(change.newObject());
        const quint32 id = change.objectId;
        const int row = rowOf(ArrayId, id);
        if (!previous && current) {
            if (row < 0)
                appendItem({ArrayId, id, UsageTracker::customPresetFolder(id), customPresetDisplayName(id)});
        } else if (previous && !current) {
            if (row >= 0) {
                m_thumbnails.erase(id);
                removeItemAt(row);
            }
        } else if (previous && current && row >= 0) {
            const bool renamed = previous->getUserName() != current->getUserName();
            const bool newSource = previous->source != current->source;
            if (renamed)
                setItemName(row, customPresetDisplayName(id));
            if (newSource)
                m_thumbnails.erase(id);
            if (renamed || newSource)
                emitRowChanged(row);
        }
    }
}
