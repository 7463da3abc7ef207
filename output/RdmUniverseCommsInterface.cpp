#include "output/RdmUniverseCommsInterface.h"

RdmUniverseCommsInterface::RdmUniverseCommsInterface(Rdm::NodeLink* link, QObject* parent)
    : QObject(parent)
    , m_link(link)
{
    Rdm::registerRdmMetaTypes();
    connect(m_link, &Rdm::NodeLink::nodeChanged, this, [this](const NodeKey& key) {
        if (key == m_nodeKey)
            emit nodeChanged();
    });
    connect(m_link, &Rdm::NodeLink::rdmDeviceFound, this, &RdmUniverseCommsInterface::onDeviceFound);
    connect(m_link, &Rdm::NodeLink::rdmDescriptionReceived, this,
            qOverload<const NodeKey&, const Rdm::DeviceId&, quint32, int, const QByteArray&>(
                &RdmUniverseCommsInterface::onDescription));
}

void RdmUniverseCommsInterface::setNodeKey(const NodeKey& key)
{
    if (key == m_nodeKey)
        return;
    m_nodeKey = key;
    emit nodeChanged();
}

Rdm::NodeRdmState RdmUniverseCommsInterface::nodeState() const
{
    return m_nodeKey.isNull() ? Rdm::NodeRdmState{} : m_link->nodeState(m_nodeKey);
}

bool RdmUniverseCommsInterface::startDiscovery()
{
    return m_universe.isValid() && m_link->rdmDiscovery(m_nodeKey, m_universe, true);
}

bool RdmUniverseCommsInterface::stopDiscovery()
{
    return m_link->rdmDiscovery(m_nodeKey, m_universe, false);
}

bool RdmUniverseCommsInterface::identify(const Rdm::DeviceId& device, bool on)
{
    return m_link->rdmIdentify(m_nodeKey, m_universe, device, on);
}

bool RdmUniverseCommsInterface::setStartAddress(const Rdm::DeviceId& device, uint32_t address)
{
    if (address > 511)
        return false;
    const uint16_t fromOne = uint16_t(address + 1);
    if (!m_link->rdmSetStartAddress(m_nodeKey, m_universe, device, fromOne))
        return false;
    emit deviceStartAddressChanged(device, fromOne);
    return true;
}

bool RdmUniverseCommsInterface::setPersonality(const Rdm::DeviceId& device, uint8_t personality)
{
    if (!m_link->rdmSetPersonality(m_nodeKey, m_universe, device, personality))
        return false;
    emit devicePersonalityChanged(device, personality);
    return true;
}

QString RdmUniverseCommsInterface::personalityDescription(const Rdm::DeviceVariant& variant, uint8_t personality) const
{
    const auto it = m_descriptions.find({variant, Rdm::DescriptionKey::PersonalityDescription, personality});
    return it == m_descriptions.end() ? QString::number(personality) : QString::fromUtf8(it->second);
}

QString RdmUniverseCommsInterface::modelDescription(const Rdm::DeviceVariant& variant) const
{
    const auto it = m_descriptions.find({variant, Rdm::DescriptionKey::ModelDescription});
    return it == m_descriptions.end() ? QString() : QString::fromUtf8(it->second);
}

void RdmUniverseCommsInterface::onDeviceFound(const NodeKey& node, const Rdm::UniverseKey& universe,
                                              const Rdm::DeviceInfo& info)
{
    if (m_nodeKey.isNull() || node != m_nodeKey || universe != m_universe)
        return;
    if (info.id.manufacturer != 0xFFFF)
        m_variants[info.id] = Rdm::DeviceVariant(info);
    emit deviceDiscovered(info);
}

void RdmUniverseCommsInterface::onDescription(const NodeKey& node, const Rdm::DeviceId& device, quint32 parameter,
                                              int index, const QByteArray& description)
{
    if (m_nodeKey.isNull() || node != m_nodeKey)
        return;
    const auto variant = m_variants.find(device);
    if (variant == m_variants.end())
        return; // not a device of this universe
    if (index < -1 || index > 255)
        return;
    // A personality description needs its index.
    if (parameter == Rdm::DescriptionKey::PersonalityDescription && index < 0)
        return;
    std::optional<uint8_t> i;
    if (index >= 0)
        i = uint8_t(index);
    // The text ends at the first NUL and never runs past the description's 32 bytes.
    QByteArray text = description.left(MaxDescriptionBytes);
    if (const qsizetype nul = text.indexOf('\0'); nul >= 0)
        text.truncate(nul);
    onDescription(Rdm::DescriptionKey(variant->second, parameter, i), text);
}

void RdmUniverseCommsInterface::onDescription(const Rdm::DescriptionKey& key, const QByteArray& description)
{
    auto [it, inserted] = m_descriptions.try_emplace(key, description);
    if (!inserted) {
        if (it->second == description)
            return;
        it->second = description;
    }
    if (key.parameter == Rdm::DescriptionKey::ModelDescription)
        emit deviceModelDescriptionChanged(key.variant);
    else if (key.parameter == Rdm::DescriptionKey::PersonalityDescription && key.index)
        emit devicePersonalityDescriptionChanged(key.variant, *key.index);
}
