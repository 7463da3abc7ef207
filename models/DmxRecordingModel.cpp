#include "models/DmxRecordingModel.h"

#include "appengine/SetPropertyCommand.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "model/DragPayloads.h"
#include "output/DmxRecording.h"

#include "archive/ArchiveAccess.h"
#include "archive/project/BrevixProjectResourceManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtGui/QIcon>

namespace {

quint32 recordingArrayId() { return DmxRecording::ArrayId; }

Archive::ConstObjectPtr<DmxRecording> recording(quint32 id)
{
    if (!Archive::databaseExists())
        return {};
    return Archive::ConstObjectPtr<DmxRecording>(Archive::getObject(DmxRecording::ArrayId, id));
}

QString displayName(quint32 id) { return dmxRecordingDisplayName(qint32(id), true); }

} // namespace

DmxRecordingModel::DmxRecordingModel(QObject* parent)
    : ObjectFolderModel(RootFolder, parent)
    , m_presentIcon(QIcon(QStringLiteral("vlmr:/icons/recording.svg")).pixmap(32, 32))
    , m_missingIcon(QIcon(QStringLiteral("vlmr:/icons/media_file_missing.svg")).pixmap(32, 32))
    , m_present(FlagCount)
{
}

DmxRecordingModel::~DmxRecordingModel() = default;

bool DmxRecordingModel::isFilePresent(quint32 recordingId) const
{
    return recordingId < m_present.size() && m_present.test(recordingId);
}

void DmxRecordingModel::setFlag(quint32 recordingId, bool on)
{
    if (recordingId < m_present.size())
        m_present.set(recordingId, on);
}

void DmxRecordingModel::refreshFlag(quint32 recordingId)
{
    bool present = false;
    if (const auto r = recording(recordingId)) {
        const auto resources = projectResourceManager();
        const QString path = resources ? resources->resourcePath(r->resourceId) : QString();
        present = !path.isEmpty() && QFile::exists(path);
    }
    setFlag(recordingId, present);
}

QVariant DmxRecordingModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DecorationRole && index.row() < rowCount() && itemAt(index.row()).arrayId == ArrayId)
        return isFilePresent(itemAt(index.row()).objectId) ? m_presentIcon : m_missingIcon;
    return ObjectFolderModel::data(index, role);
}

bool DmxRecordingModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount()
        || itemAt(index.row()).arrayId != ArrayId)
        return ObjectFolderModel::setData(index, value, role);
    const quint32 id = index.data(ObjectIdRole).toUInt();
    if (!recording(id))
        return false;
    auto* command = new SetPropertyCommand<DmxRecording, QString>(
        id, value.toString(), &DmxRecording::getUserName, &DmxRecording::setUserName,
        QCoreApplication::translate("DmxRecordingModel", "Set Recording Name"), &recordingArrayId, 0, -1);
    return UndoController::instance().push(command);
}

QMimeData* DmxRecordingModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.size() != 1 || indexes.front().data(ArrayIdRole).toUInt() != ArrayId)
        return nullptr;
    return DragPayloads::presetTypeMimeData(qint32(ArrayId), qint32(indexes.front().data(ObjectIdRole).toUInt()));
}

void DmxRecordingModel::modelCleared() { m_present.reset(); }

std::optional<ObjectFolderModel::Item> DmxRecordingModel::makeObjectItem(const Archive::ObjectTag& reference)
{
    if (reference.arrayId != ArrayId || !recording(reference.objectId))
        return std::nullopt;
    refreshFlag(reference.objectId);
    return Item{ArrayId, reference.objectId, -1, displayName(reference.objectId)};
}

void DmxRecordingModel::onRecordingArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const auto previous = Archive::ConstObjectPtr<DmxRecording>(change.oldObject());
        const auto current = Archive::ConstObjectPtr<DmxRecording>(change.newObject());
        const quint32 id = change.objectId;
        const int row = rowOf(ArrayId, id);
        if (!previous && current) {
            if (row < 0) {
                std::optional<Item> item = makeObjectItem(Archive::ObjectTag(0, ArrayId, id));
                if (item) {
                    item->parentFolder = UsageTracker::dmxRecordingFolder(id);
                    appendItem(std::move(*item));
                }
            }
        } else if (previous && !current) {
            if (row >= 0) {
                setFlag(id, false);
                removeItemAt(row);
            }
        } else if (previous && current && row >= 0) {
            const bool newResource = previous->resourceId != current->resourceId;
            if (!newResource && previous->getUserName() == current->getUserName())
                continue;
            setItemName(row, displayName(id));
            if (newResource)
                refreshFlag(id);
            emitRowChanged(row);
        }
    }
}
