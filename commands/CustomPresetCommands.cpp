#include "commands/CustomPresetCommands.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "model/ObjectFolder.h"
#include "programming/CustomPreset.h"
#include "programming/presets/CustomPresetBuilder.h"

#include "archive/ArchiveAccess.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <limits>

PasteCustomPresetCommand::PasteCustomPresetCommand(const ObjectFolderTree& root, qint32 targetFolderId, int row,
                                                   QUndoCommand* parent)
    : PasteFolderTreeCommand(QCoreApplication::translate("QObject", "Paste Custom Preset"), CustomPreset::ArrayId, root,
                             targetFolderId, row, parent)
{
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

bool PasteCustomPresetCommand::createItem(const ObjectFolderTree::Item& record, quint32 folderId, quint32& id)
{
    std::vector<QString> names;
    for (Archive::ObjectIterator<CustomPreset> it(Archive::getArrayInContext(CustomPreset::ArrayId)); it.next();)
        names.push_back(it.current()->getUserName());
    auto* preset = new CustomPreset();
    Archive::ObjectPtr object(preset);
    preset->setUserName(uniqueName(record.name, names));
    preset->source = record.source;
    CustomPresetBuilder::compile(preset->source, preset->compiled, preset->properties);
    Archive::ObjectId added = Archive::INVALID_OBJECT;
    Archive::addObject(CustomPreset::ArrayId, added, object);
    Archive::editObject(ObjectFolder::ArrayId, folderId)
        .as<ObjectFolder>()
        ->insertObject(Archive::ObjectTag(0, CustomPreset::ArrayId, added), std::numeric_limits<int>::max());
    UsageTracker::setCustomPresetFolder(added, qint32(folderId));
    id = added;
    return true;
}

MoveCustomPresetCommand::MoveCustomPresetCommand(const ObjectFolderTree& root, qint32 targetFolderId,
                                                 QUndoCommand* parent)
    : MoveFolderTreeCommand(QCoreApplication::translate("QObject", "Move Custom Preset"), CustomPreset::ArrayId, root,
                            targetFolderId, &UsageTracker::customPresetFolder, &UsageTracker::setCustomPresetFolder,
                            parent)
{
}
