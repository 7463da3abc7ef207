#include "third_party_devices/advatek/PixLiteConfig.h"

namespace Advatek {

quint32 PixLiteConfig::portCount() const
{
    quint32 base = 0;
    switch (modelCode) {
    case PixLite4:
    case PixLite4Mk2: base = 4; break;
    case PixLite16:
    case PixLite16Mk2: base = 16; break;
    case PixLiteT32: base = 32; break;
    default: break;
    }
    return base * (expandedMode == 1 ? 2u : 1u);
}

} // namespace Advatek
