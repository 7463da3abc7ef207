#include "commands/ApplyRdmUidOverridesCommand.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "model/fixtures/Fixture.h"
#include "output/FixtureOverrides.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

namespace {

constexpr quint32 NoStamp = 0xFFFFFFFFu;

} // namespace

ApplyRdmUidOverridesCommand::ApplyRdmUidOverridesCommand(const FixtureOverrides* overrides, QUndoCommand* parent)
    : SnapshotArchiveCommand(QCoreApplication::translate("ApplyRdmUidOverridesCommand", "Apply RDM UID Overrides"), parent)
{
    if (!overrides)
        return;
    for (const auto& [fixtureId, entry] : overrides->entries()) {
        const quint32 recorded = quint32(entry.fixtureStamp);
        if (recorded == NoStamp)
            continue;
        const Archive::ConstObjectPtr<Fixture> fixture(Archive::getObject(Fixture::ArrayId, fixtureId));
        if (!fixture || (fixture.sequenceNumber() >> 24) != (recorded >> 24))
            continue;
        std::vector<quint64> uids;
        for (quint64 uid : entry.rdmUids) {
            // A UID some fixture holds (this one included) stays where it is; a UID listed twice
            // is added once.
            if (UsageTracker::fixtureWithRdmUid(uid) == -1 && std::find(uids.begin(), uids.end(), uid) == uids.end())
                uids.push_back(uid);
        }
        if (!uids.empty())
            m_additions.emplace(fixtureId, std::move(uids));
    }
}

void ApplyRdmUidOverridesCommand::edit()
{
    for (const auto& [fixtureId, uids] : m_additions) {
        Archive::ObjectPtr object = Archive::editObject(Fixture::ArrayId, fixtureId);
        auto* fixture = object.as<Fixture>();
        if (!fixture)
            throw Archive::archive_exception(19, fixtureId, Fixture::ArrayId);
        for (quint64 uid : uids) {
            fixture->addRdmUid(uid);
            UsageTracker::setRdmUidFixture(uid, fixtureId);
        }
    }
}
