#pragma once
// A bus through which a controller passes Ethernet DMX it receives (one Art-Net or sACN source
// universe) straight on to some of its output universes, falling back to the project's own
// output when the input stops (array 57). Each controller names its buses in a bit set.

#include "archive/ObjectBase.h"
#include "model/UserObjectId.h"

#include <vector>

class EdmxPassThroughBus : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 710;
    static constexpr quint32 ArrayId = 57;
    static constexpr quint32 Capacity = 8000;

    enum SourceProtocol : quint8 { SourceNone = 0, SourceArtNet = 2, SourceSacn = 3 };

    // Streams before these versions lack the field (the framed identity: a bare name before).
    static constexpr quint16 LossTimeoutSince = 697;
    static constexpr quint16 IdentitySince = 700;
    static constexpr quint16 OutputUniversesSince = 705;

    qint32 getUserNumber() const { return m_identity.getUserNumber(); }
    void setUserNumber(qint32 n) { m_identity.setUserNumber(n); }
    const QString& getName() const { return m_identity.getUserName(); }
    void setName(const QString& name) { m_identity.setUserName(name); }

    quint8 getSourceProtocol() const { return m_sourceProtocol; }
    void setSourceProtocol(quint8 p) { m_sourceProtocol = p; }
    // Art-Net: the 15-bit port address; sACN: the universe number from 0.
    quint16 getSourceUniverse() const { return m_sourceUniverse; }
    void setSourceUniverse(quint16 u) { m_sourceUniverse = u; }
    // Seconds without input before the bus reverts; 0 = never.
    quint16 getLossTimeout() const { return m_lossTimeout; }
    void setLossTimeout(quint16 s) { m_lossTimeout = s; }

    const std::vector<quint32>& getOutputUniverses() const { return m_outputUniverses; }
    // Appends unless already present.
    void addOutputUniverse(quint32 universeId);
    bool hasOutputUniverse(quint32 universeId) const;
    // Removes every occurrence, keeping the order of the rest.
    void removeOutputUniverse(quint32 universeId);

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    EdmxPassThroughBus* clone() const override { return new EdmxPassThroughBus(*this); }

private:
    UserObjectId m_identity;
    quint8 m_sourceProtocol = SourceNone;
    quint16 m_sourceUniverse = 0;
    quint16 m_lossTimeout = 0;
    std::vector<quint32> m_outputUniverses;
};
