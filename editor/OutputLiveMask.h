#pragma once
// Which channels of each universe Output Live may drive, and which DALI interfaces are live.
// The output drivers copy a universe's mask words into every live packet. Until channels can be
// held back from Output Live, every channel of a universe is free to drive.

#include <QtCore/QtGlobal>

#include <vector>

class OutputLiveMask {
public:
    // The process-wide mask, created on first use.
    static OutputLiveMask& instance();

    // The channels of the universe (array 30) that Output Live may drive, channel n in bit n of
    // 64-bit words: 512 bits for ordinary universes, 1536 for FOV SDI. Empty when the universe
    // does not exist. Safe from any thread.
    std::vector<quint64> channelMask(qint32 universeId, int databaseId = 0) const;

    // Every channel of a universe of the protocol type.
    static std::vector<quint64> fullMask(quint16 protocolType);

    // The DALI interfaces (by interface key) whose output is live: the engine passes their
    // commands to the Output Live receiver instead of keeping them in the simulation.
    void setLive(qint32 interfaceKey, bool live);
    bool isLive(qint32 interfaceKey) const;
    void clear();

private:
    OutputLiveMask() = default;
};
