#include "commands/PlaybackGroupCommands.h"

#include "appengine/UserPrompts.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArchiveException.h"
#include "object_models/ArchiveObjectEvent.h"
#include "programming/StaticScene.h"

#include <QtCore/QCoreApplication>

namespace {

constexpr quint32 GroupArray = PlaybackGroup::ArrayId;
constexpr quint32 NoScope = quint32(-1);

QString tr(const char* context, const char* text, int n = -1)
{
    return QCoreApplication::translate(context, text, nullptr, n);
}

} // namespace

// ---- CreatePlaybackGroupCommand

CreatePlaybackGroupCommand::CreatePlaybackGroupCommand(QUndoCommand* parent)
    : SnapshotArchiveCommand(tr("CreatePlaybackGroupCommand", "Create Playback Group"), parent)
{
}

bool CreatePlaybackGroupCommand::prepare()
{
    const quint32 capacity = Archive::objectCapacity(GroupArray);
    const quint32 used = Archive::objectCount(GroupArray);
    const int free = used < capacity ? int(capacity - used) : 0;
    if (free >= 1)
        return true;
    const QString text = tr("CreatePlaybackGroupCommand", "There is insufficient capacity to add this playback group.");
    const QString informative =
        free > 0 ? tr("CreatePlaybackGroupCommand", "You can only add %n more playback groups in this project.", free)
                 : tr("CreatePlaybackGroupCommand", "The limit has been reached.");
    UserPrompts::current().information(tr("CreatePlaybackGroupCommand", "Create Playback Group"),
                                       text + QStringLiteral("\n\n") + informative);
    return false;
}

void CreatePlaybackGroupCommand::edit()
{
    const quint32 number = UsageTracker::allocateNumber(GroupArray, NoScope);
    // No number left in the pool: the edit is refused as a whole.
    if (number == 0)
        throw Archive::archive_exception(16, Archive::INVALID_OBJECT, GroupArray);
    auto* group = new PlaybackGroup();
    group->setUserNumber(qint32(number));
    Archive::ObjectPtr object(group);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(GroupArray, id, object);
    m_groupId = id;
}

void CreatePlaybackGroupCommand::contextCommitted()
{
    if (m_announced || m_groupId == NoGroup)
        return;
    m_announced = true;
    if (QCoreApplication* application = QCoreApplication::instance())
        QCoreApplication::postEvent(application, new ObjectCreatedEvent(GroupArray, m_groupId));
}

// ---- DeletePlaybackGroupsCommand

DeletePlaybackGroupsCommand::DeletePlaybackGroupsCommand(const GroupIds& groups, QUndoCommand* parent)
    : SnapshotArchiveCommand(tr("DeletePlaybackGroupsCommand", "Delete Playback Groups"), parent)
    , m_groups(groups)
{
}

void DeletePlaybackGroupsCommand::edit()
{
    for (auto i = m_groups.find_first(); i != GroupIds::npos; i = m_groups.find_next(i)) {
        const quint32 id = quint32(i);
        const Archive::ConstObjectPtr<PlaybackGroup> group(Archive::getObjectInContext(GroupArray, id));
        if (!group)
            continue;
        UsageTracker::releaseNumber(GroupArray, quint32(group->getUserNumber()), NoScope);
        Archive::removeObject(GroupArray, group);
    }
}
