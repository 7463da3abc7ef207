#include "output/RdmProjectProperties.h"

#include "model/StreamSupport.h"

MODEL_REGISTER_CLASS(RdmProjectProperties)

std::optional<TestSchedule> RdmProjectProperties::getTestSchedule(quint32 key) const
{
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? std::nullopt : found->second;
}

bool RdmProjectProperties::isTestEnabled(quint32 key) const
{
    const auto found = m_entries.find(key);
    return found != m_entries.end() && found->second.has_value();
}

void RdmProjectProperties::read(InStream& in)
{
    if (in.version() < MapSince) {
        m_entries.clear();
        std::optional<TestSchedule> schedule;
        Model::readOptional(in, schedule);
        m_entries[ProjectWide] = schedule;
        return;
    }
    m_entries.clear();
    Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
        quint32 key = 0;
        std::optional<TestSchedule> schedule;
        i >> key;
        Model::readOptional(i, schedule);
        m_entries.insert_or_assign(key, std::move(schedule));
    });
}

void RdmProjectProperties::write(OutStream& out) const
{
    Model::writeCounted(out, ClassCode::Map, m_entries, [](OutStream& o, const auto& entry) {
        o << entry.first;
        Model::writeOptional(o, entry.second);
    });
}
