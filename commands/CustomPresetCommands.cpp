#include "commands/CustomPresetCommands.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "commands/operations/ArrayCapacity.h"
#include "model/ObjectFolder.h"
#include "programming/CustomPreset.h"
#include "programming/presets/CustomPresetBuilder.h"

#include "archive/ArchiveAccess.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <limits>

namespace {

constexpr quint32 FolderArray = ObjectFolder::ArrayId;
constexpr quint32 PresetArray = CustomPreset::ArrayId;
constexpr int AtEnd = std::numeric_limits<int>::max();

Archive::ConstObjectPtr<ObjectFolder> folderInContext(qint32 id)
{
    if (id < 0)
        return {};
    return Archive::ConstObjectPtr<ObjectFolder>(Archive::getObjectInContext(FolderArray, quint32(id)));
}

bool folderExists(qint32 id)
{
    return id >= 0 && Archive::ConstObjectPtr<ObjectFolder>(Archive::getObject(FolderArray, quint32(id)));
}

// The tag of the preset in the folder's list, whatever database number it was stored with.
bool removePresetTag(ObjectFolder& folder, quint32 presetId)
{
    for (const Archive::ObjectTag& tag : folder.objects())
        if (tag.arrayId == PresetArray && tag.objectId == presetId)
            return folder.removeObject(tag) >= 0;
    return false;
}

bool holdsPreset(const ObjectFolder& folder, quint32 presetId)
{
    return std::any_of(folder.objects().begin(), folder.objects().end(), [presetId](const Archive::ObjectTag& t) {
        return t.arrayId == PresetArray && t.objectId == presetId;
    });
}

} // namespace

// ---- Paste

PasteCustomPresetCommand::PasteCustomPresetCommand(const ObjectFolderTree& root, qint32 targetFolderId, int row,
                                                   QUndoCommand* parent)
    : SnapshotArchiveCommand(QCoreApplication::translate("QObject", "Paste Custom Preset"), parent)
    , m_root(root)
    , m_target(targetFolderId)
    , m_row(row)
{
}

bool PasteCustomPresetCommand::prepare()
{
    if (m_root.isEmpty() || !folderExists(m_target))
        return false;
    return BrevixOperations::checkArrayCapacity(FolderArray, m_root.folderCount())
           && BrevixOperations::checkArrayCapacity(PresetArray, m_root.itemCount());
}

QString PasteCustomPresetCommand::uniqueName(const QString& name, const std::vector<QString>& existing)
{
    if (name.isEmpty())
        return name;
    static const QRegularExpression numbered(QStringLiteral("^(.*) \\((\\d+)\\)$"));
    QString stem = name;
    if (const auto m = numbered.match(name); m.hasMatch())
        stem = m.captured(1);
    if (std::find(existing.begin(), existing.end(), stem) == existing.end())
        return name;
    qint64 largest = 1;
    for (const QString& other : existing) {
        const auto m = numbered.match(other);
        if (m.hasMatch() && m.captured(1) == stem) {
            bool ok = false;
            const qint64 n = m.captured(2).toLongLong(&ok);
            if (ok)
                largest = std::max(largest, n);
        }
    }
    return QStringLiteral("%1 (%2)").arg(stem).arg(largest + 1);
}

void PasteCustomPresetCommand::edit()
{
    m_createdPresets.clear();
    m_createdFolders.clear();
    pasteLevel(m_root, quint32(m_target), m_row < 0 ? AtEnd : m_row);
}

void PasteCustomPresetCommand::pasteLevel(const ObjectFolderTree& level, quint32 folderId, int row)
{
    int position = row;
    for (const ObjectFolderTree& record : level.folders) {
        auto* folder = new ObjectFolder();
        Archive::ObjectPtr object(folder);
        folder->setUserName(record.name);
        folder->setParentFolderId(folderId);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(FolderArray, id, object);
        Archive::editObject(FolderArray, folderId).as<ObjectFolder>()->insertSubfolder(id, position);
        if (position != AtEnd)
            ++position;
        m_createdFolders.push_back(id);
        // Deeper levels append.
        pasteLevel(record, id, AtEnd);
    }
    for (const ObjectFolderTree::Item& record : level.items) {
        std::vector<QString> names;
        for (Archive::ObjectIterator<CustomPreset> it(Archive::getArrayInContext(PresetArray)); it.next();)
            names.push_back(it.current()->getUserName());
        auto* preset = new CustomPreset();
        Archive::ObjectPtr object(preset);
        preset->setUserName(uniqueName(record.name, names));
        preset->source = record.source;
        CustomPresetBuilder::compile(preset->source, preset->compiled, preset->properties);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(PresetArray, id, object);
        Archive::editObject(FolderArray, folderId)
            .as<ObjectFolder>()
            ->insertObject(Archive::ObjectTag(0, PresetArray, id), AtEnd);
        UsageTracker::setCustomPresetFolder(id, qint32(folderId));
        m_createdPresets.push_back(id);
    }
}

// ---- Move

MoveCustomPresetCommand::MoveCustomPresetCommand(const ObjectFolderTree& root, qint32 targetFolderId,
                                                 QUndoCommand* parent)
    : SnapshotArchiveCommand(QCoreApplication::translate("QObject", "Move Custom Preset"), parent)
    , m_root(root)
    , m_target(targetFolderId)
{
}

bool MoveCustomPresetCommand::prepare()
{
    if (!m_root.items.empty()) {
        m_source = UsageTracker::customPresetFolder(m_root.items.front().objectId);
    } else if (!m_root.folders.empty()) {
        const qint32 first = m_root.folders.front().folderId;
        const auto folder = Archive::ConstObjectPtr<ObjectFolder>(Archive::getObject(FolderArray, quint32(first)));
        m_source = folder && first >= 0 ? qint32(folder->parentFolderId()) : -1;
    } else {
        return false;
    }
    if (m_source < 0 || m_source == m_target || !folderExists(m_source) || !folderExists(m_target))
        return false;
    // A folder moved into itself or below itself would leave the tree.
    for (const ObjectFolderTree& record : m_root.folders)
        if (record.folderId == m_target || ObjectFolder::isInsideFolder(FolderArray, quint32(record.folderId), quint32(m_target)))
            return false;
    return true;
}

void MoveCustomPresetCommand::edit()
{
    const quint32 source = quint32(m_source);
    const quint32 target = quint32(m_target);
    for (const ObjectFolderTree& record : m_root.folders) {
        const auto sourceFolder = folderInContext(m_source);
        if (record.folderId < 0 || !sourceFolder || sourceFolder->indexOfSubfolder(quint32(record.folderId)) < 0)
            continue; // not where the drag found it
        const quint32 id = quint32(record.folderId);
        Archive::editObject(FolderArray, source).as<ObjectFolder>()->removeSubfolder(id);
        Archive::editObject(FolderArray, target).as<ObjectFolder>()->insertSubfolder(id, AtEnd);
        if (auto* moved = Archive::editObject(FolderArray, id).as<ObjectFolder>())
            moved->setParentFolderId(target);
    }
    for (const ObjectFolderTree::Item& record : m_root.items) {
        const auto sourceFolder = folderInContext(m_source);
        if (!sourceFolder || !holdsPreset(*sourceFolder, record.objectId))
            continue;
        removePresetTag(*Archive::editObject(FolderArray, source).as<ObjectFolder>(), record.objectId);
        Archive::editObject(FolderArray, target)
            .as<ObjectFolder>()
            ->insertObject(Archive::ObjectTag(0, PresetArray, record.objectId), AtEnd);
        UsageTracker::setCustomPresetFolder(record.objectId, m_target);
    }
}
