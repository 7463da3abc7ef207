#include "output/EdmxPassThroughBus.h"

#include "model/StreamSupport.h"

#include <algorithm>

MODEL_REGISTER_CLASS(EdmxPassThroughBus)

void EdmxPassThroughBus::addOutputUniverse(quint32 universeId)
{
    if (!hasOutputUniverse(universeId))
        m_outputUniverses.push_back(universeId);
}

bool EdmxPassThroughBus::hasOutputUniverse(quint32 universeId) const
{
    return std::find(m_outputUniverses.begin(), m_outputUniverses.end(), universeId) != m_outputUniverses.end();
}

void EdmxPassThroughBus::removeOutputUniverse(quint32 universeId)
{
    std::erase(m_outputUniverses, universeId);
}

void EdmxPassThroughBus::read(InStream& in)
{
    const quint16 v = in.version();
    if (v >= IdentitySince) {
        Model::readRecord(in, m_identity);
    } else {
        QString name;
        in >> name;
        m_identity = UserObjectId(0, name);
    }
    in >> m_sourceProtocol >> m_sourceUniverse;
    m_lossTimeout = 0;
    if (v >= LossTimeoutSince)
        in >> m_lossTimeout;
    m_outputUniverses.clear();
    if (v >= OutputUniversesSince)
        Model::readVector(in, m_outputUniverses);
}

void EdmxPassThroughBus::write(OutStream& out) const
{
    Model::writeRecord(out, m_identity);
    out << m_sourceProtocol << m_sourceUniverse << m_lossTimeout;
    Model::writeVector(out, m_outputUniverses);
}
