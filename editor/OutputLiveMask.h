#pragma once
// Which channels of each universe Output Live may drive. The output drivers copy a universe's
// mask words into every live packet. Until channels can be held back from Output Live, every
// channel of a universe is free to drive.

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

private:
    OutputLiveMask() = default;
};
