#include "commands/PatchPasteCommands.h"

#include "archive/ArchiveAccess.h"
#include "model/fixtures/PatchCache.h"
#include "output/Controller.h"
#include "output/Universe.h"

namespace {

bool universeExists(qint32 id)
{
    return id >= 0 && Archive::findArray(Universe::ArrayId) && Archive::getObject(Universe::ArrayId, quint32(id));
}

bool overlaps(const PatchRecordContainer::Entry& a, const PatchRecordContainer::Entry& b)
{
    return a.universeId == b.universeId && a.startAddress < b.endAddress() && b.startAddress < a.endAddress();
}

bool sameEntry(const PatchRecordContainer::Entry& a, const PatchRecordContainer::Entry& b)
{
    return a.objectId == b.objectId && a.elementId == b.elementId && a.pixtureContainer == b.pixtureContainer
           && a.universeId == b.universeId && a.patchPoint == b.patchPoint && a.startAddress == b.startAddress
           && a.channelCount == b.channelCount;
}

bool listed(const PatchRecordContainer& container, const PatchRecordContainer::Entry& e)
{
    for (auto [it, end] = container.findUniverse(e.universeId); it != end; ++it)
        if (sameEntry(*it, e))
            return true;
    return false;
}

} // namespace

// ---- MoveUniverseCommand

MoveUniverseCommand::MoveUniverseCommand(boost::dynamic_bitset<unsigned long> universes, qint32 controllerId,
                                         QUndoCommand* parent)
    : SnapshotArchiveCommand(QStringLiteral("Move Universes"), parent)
    , m_universes(std::move(universes))
    , m_controllerId(controllerId)
{
}

bool MoveUniverseCommand::prepare()
{
    if (m_controllerId < 0 || !Archive::findArray(Controller::ArrayId)
        || !Archive::getObject(Controller::ArrayId, quint32(m_controllerId)))
        return false;
    for (auto i = m_universes.find_first(); i != m_universes.npos; i = m_universes.find_next(i))
        if (i < UniverseBits && universeExists(qint32(i)))
            return true;
    return false;
}

void MoveUniverseCommand::edit()
{
    for (auto i = m_universes.find_first(); i != m_universes.npos && i < UniverseBits; i = m_universes.find_next(i))
        if (universeExists(qint32(i)))
            Archive::editObject(Universe::ArrayId, quint32(i)).as<Universe>()->setControllerId(m_controllerId);
}

// ---- PatchFixturesCommand

PatchFixturesCommand::PatchFixturesCommand(PatchRecordContainer removed, PatchRecordContainer added,
                                           PatchRecordContainer unpatched, qint32 controllerId,
                                           boost::dynamic_bitset<unsigned long> moved, int flags, QUndoCommand* parent)
    : SnapshotArchiveCommand(QStringLiteral("Patch Fixtures"), parent)
    , m_removed(std::move(removed))
    , m_added(std::move(added))
    , m_unpatched(std::move(unpatched))
    , m_controllerId(controllerId)
    , m_moved(std::move(moved))
    , m_flags(flags)
{
}

bool PatchFixturesCommand::prepare()
{
    const PatchRecordContainer& existing = PatchCache::instance().entries();
    for (auto a = m_added.begin(); a != m_added.seqEnd(); ++a) {
        if (!universeExists(a->universeId) || a->endAddress() > 512)
            return false;
        for (auto [it, end] = existing.findUniverse(a->universeId); it != end; ++it)
            if (overlaps(*a, *it) && !listed(m_removed, *it) && !listed(m_unpatched, *it))
                return false;
        for (auto b = m_added.begin(); b != a; ++b)
            if (overlaps(*a, *b))
                return false;
    }
    return true;
}

void PatchFixturesCommand::edit()
{
    const auto takeOut = [](const PatchRecordContainer& entries) {
        for (auto e = entries.begin(); e != entries.seqEnd(); ++e) {
            if (!universeExists(e->universeId))
                continue;
            Universe* u = Archive::editObject(Universe::ArrayId, quint32(e->universeId)).as<Universe>();
            if (e->isPixture())
                u->removeQmzPatchRecord({qint32(e->objectId), e->patchPoint, e->startAddress, e->channelCount});
            else
                u->removePatchRecord({e->elementId, quint32(e->patchPoint), e->startAddress, e->channelCount});
        }
    };
    takeOut(m_removed);
    takeOut(m_unpatched);
    for (auto e = m_added.begin(); e != m_added.seqEnd(); ++e) {
        Universe* u = Archive::editObject(Universe::ArrayId, quint32(e->universeId)).as<Universe>();
        if (e->isPixture())
            u->addQmzPatchRecord({qint32(e->objectId), e->patchPoint, e->startAddress, e->channelCount});
        else
            u->addPatchRecord({e->elementId, quint32(e->patchPoint), e->startAddress, e->channelCount});
    }
}

// ---- SetSacnChannelPriorityCommand

SetSacnChannelPriorityCommand::SetSacnChannelPriorityCommand(quint32 universeId, const std::array<quint8, 512>& priorities,
                                                             QUndoCommand* parent)
    : SnapshotArchiveCommand(QStringLiteral("Set sACN Channel Priority"), parent)
    , m_universeId(universeId)
    , m_priorities(priorities)
{
}

bool SetSacnChannelPriorityCommand::prepare()
{
    if (!universeExists(qint32(m_universeId)))
        return false;
    const Archive::ConstObjectPtr<Universe> u(Archive::getObject(Universe::ArrayId, m_universeId));
    return u->getKey().type == Patch::ProtocolSacn;
}

void SetSacnChannelPriorityCommand::edit()
{
    Archive::editObject(Universe::ArrayId, m_universeId).as<Universe>()->setChannelPriorities(m_priorities);
}
