#include "output/FixtureOverrides.h"

#include "model/ObjectLookup.h"
#include "model/StreamSupport.h"
#include "model/fixtures/Fixture.h"

#include <stdexcept>

MODEL_REGISTER_CLASS(FixtureOverrides)
MODEL_REGISTER_RECORD(FixtureOverride)

namespace {

quint32 boundedCount(InStream& in, quint32 bound, const char* what)
{
    quint32 count = 0;
    in >> count;
    in.checkRead();
    if (count > bound)
        throw std::runtime_error(std::string("Too many ") + what + " in the RDM UID overrides");
    return count;
}

void readUids(InStream& in, std::vector<quint64>& uids)
{
    uids.clear();
    in.openTag(ClassCode::Vector);
    const quint32 count = boundedCount(in, FixtureOverrides::MaxUidsPerFixture, "RDM UIDs");
    for (quint32 i = 0; i < count; ++i) {
        quint64 uid = 0;
        in >> uid;
        in.checkRead();
        if (uid > FixtureOverrides::MaxRdmUid)
            throw std::runtime_error("Bad RDM UID in the RDM UID overrides");
        uids.push_back(uid);
    }
    in.closeTag(ClassCode::Vector);
}

} // namespace

void FixtureOverride::read(InStream& in)
{
    readUids(in, rdmUids);
    quint32 stamp = 0;
    in >> stamp;
    fixtureStamp = qint32(stamp);
}

void FixtureOverride::write(OutStream& out) const
{
    Model::writeVector(out, rdmUids);
    out << quint32(fixtureStamp);
}

const FixtureOverride* FixtureOverrides::find(quint32 fixtureId) const
{
    const auto found = m_entries.find(fixtureId);
    return found == m_entries.end() ? nullptr : &found->second;
}

bool FixtureOverrides::set(quint32 fixtureId, const std::vector<quint64>& uids, int databaseId)
{
    const auto fixture = Model::findObjectOf<Fixture>(Fixture::ArrayId, fixtureId, databaseId);
    if (!fixture)
        return false;
    FixtureOverride& entry = m_entries[fixtureId];
    entry.rdmUids = uids;
    // The slot's sequence number, not the commit time: its top 8 bits tell whether the id still
    // holds the same fixture, which is what every consumer compares.
    entry.fixtureStamp = qint32(fixture.sequenceNumber());
    return true;
}

FixtureOverrides::Entries FixtureOverrides::applicableEntries(int databaseId) const
{
    Entries applicable;
    for (const auto& [id, entry] : m_entries) {
        const auto fixture = Model::findObjectOf<Fixture>(Fixture::ArrayId, id, databaseId);
        if (!fixture)
            continue;
        // Edits change the low 24 bits; a fixture created anew under the id changes the top 8.
        if (entry.fixtureStamp != -1 && (quint32(entry.fixtureStamp) >> 24) != (fixture.sequenceNumber() >> 24))
            continue;
        applicable.emplace(id, entry);
    }
    return applicable;
}

void FixtureOverrides::read(InStream& in)
{
    const bool withRecord = in.version() >= EntryRecordSince;
    m_entries.clear();
    in.openTag(ClassCode::Map);
    const quint32 count = boundedCount(in, MaxEntries, "fixtures");
    for (quint32 i = 0; i < count; ++i) {
        quint32 fixtureId = 0;
        FixtureOverride entry;
        in >> fixtureId;
        if (withRecord) {
            Model::readRecord(in, entry);
        } else {
            readUids(in, entry.rdmUids);
        }
        in.checkRead();
        m_entries.insert_or_assign(fixtureId, std::move(entry));
    }
    in.closeTag(ClassCode::Map);
}

void FixtureOverrides::write(OutStream& out) const
{
    Model::writeCounted(out, ClassCode::Map, m_entries, [](OutStream& o, const auto& entry) {
        o << entry.first;
        Model::writeRecord(o, entry.second);
    });
}

std::vector<quint64> rdmUidsForFixture(quint32 fixtureId, const Fixture& fixture, const FixtureOverrides* overrides)
{
    if (overrides != nullptr)
        if (const FixtureOverride* entry = overrides->find(fixtureId))
            return entry->rdmUids;
    return fixture.getRdmUids();
}
