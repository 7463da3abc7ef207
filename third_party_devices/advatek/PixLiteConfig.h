#pragma once
// The parts of an Advatek PixLite configuration that the project reads: the model, whether the
// expanded mode is on, the output protocol and the universe span each output port covers.

#include <QtCore/QtGlobal>

#include <utility>
#include <vector>

namespace Advatek {

// Model codes 1 to 5.
enum PixLiteType : quint16 {
    PixLite4 = 1,
    PixLite4Mk2 = 2,
    PixLite16 = 3,
    PixLite16Mk2 = 4,
    PixLiteT32 = 5,
};

struct PixLiteConfig {
    quint16 modelCode = 0;
    quint8 expandedMode = 0;   // 0 or 1
    quint8 outputProtocol = 0; // 0 sACN, 1 Art-Net
    // (first, last) universe of each configured port, as the pixel settings give them.
    std::vector<std::pair<quint16, quint16>> portSpans;

    // 4 ports for models 1 and 2, 16 for 3 and 4, 32 for 5, none for others; twice that in the
    // expanded mode.
    quint32 portCount() const;
    // (0, 0) for a port beyond the configured ones.
    std::pair<quint16, quint16> portSpan(quint32 port) const
    {
        return port < portSpans.size() ? portSpans[port] : std::pair<quint16, quint16>(0, 0);
    }
    friend bool operator==(const PixLiteConfig&, const PixLiteConfig&) = default;
};

} // namespace Advatek
