#include "nimbet_core/NodeProductRules.h"

bool isManagedControllerModel(int model) { return model >= 1 && model <= 9 && model != 7; }

bool isNodeRemoteDeviceModel(int model) { return model >= 101 && model <= 119 && (model < 111 || model > 113); }

bool usesSmallTransferWindow(int typeCode)
{
    return (typeCode >= 101 && typeCode <= 110) || typeCode == 114 || typeCode == 115 || typeCode == 119;
}

bool usesTransferChecksum(int typeCode) { return !usesSmallTransferWindow(typeCode); }

uint8_t daliFadeCode(uint8_t fade, uint8_t flags) { return uint8_t((fade == 255 ? 16 : fade) | (flags << 6)); }
