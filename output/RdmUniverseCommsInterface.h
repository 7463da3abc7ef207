#pragma once
// All RDM traffic for one universe of one controller: requests out through the node link,
// discovered devices and description texts in, with a cache of the descriptions.

#include "output/RdmNodeLink.h"

#include <QtCore/QObject>

#include <map>

class RdmUniverseCommsInterface : public QObject {
    Q_OBJECT
public:
    // Longest description text a device gives (RDM descriptions are at most 32 bytes).
    static constexpr int MaxDescriptionBytes = 32;

    explicit RdmUniverseCommsInterface(Rdm::NodeLink* link, QObject* parent = nullptr);

    Rdm::NodeLink* link() const { return m_link; }
    const NodeKey& nodeKey() const { return m_nodeKey; }
    // Emits nodeChanged when the key differs.
    void setNodeKey(const NodeKey& key);
    const Rdm::UniverseKey& universeKey() const { return m_universe; }
    void setUniverseKey(const Rdm::UniverseKey& key) { m_universe = key; }
    Rdm::NodeRdmState nodeState() const;

    bool startDiscovery();
    bool stopDiscovery();
    bool identify(const Rdm::DeviceId& device, bool on);
    // Address counted from 0. The change is announced only when the request was sent.
    bool setStartAddress(const Rdm::DeviceId& device, uint32_t address);
    bool setPersonality(const Rdm::DeviceId& device, uint8_t personality);

    QString personalityDescription(const Rdm::DeviceVariant& variant, uint8_t personality) const;
    QString modelDescription(const Rdm::DeviceVariant& variant) const;

signals:
    void nodeChanged();
    void deviceDiscovered(const Rdm::DeviceInfo& info);
    void deviceStartAddressChanged(const Rdm::DeviceId& device, uint16_t address);
    void devicePersonalityChanged(const Rdm::DeviceId& device, uint8_t personality);
    void devicePersonalityDescriptionChanged(const Rdm::DeviceVariant& variant, uint8_t personality);
    void deviceModelDescriptionChanged(const Rdm::DeviceVariant& variant);

private:
    void onDeviceFound(const NodeKey& node, const Rdm::UniverseKey& universe, const Rdm::DeviceInfo& info);
    void onDescription(const NodeKey& node, const Rdm::DeviceId& device, quint32 parameter, int index,
                       const QByteArray& description);
    void onDescription(const Rdm::DescriptionKey& key, const QByteArray& description);

    Rdm::NodeLink* m_link;
    NodeKey m_nodeKey;
    Rdm::UniverseKey m_universe;
    // The kinds of the devices found on this universe: descriptions arrive per device and are
    // kept per kind.
    std::map<Rdm::DeviceId, Rdm::DeviceVariant> m_variants;
    std::map<Rdm::DescriptionKey, QByteArray> m_descriptions;
};
