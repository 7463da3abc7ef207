#pragma once
// Catalogue rules that the controller communications ask of a product model or node type code:
// which controllers are managed, which remote devices speak the node protocol, how transfers to
// a node are paced and checked, and the DALI fade code sent with live DALI output.

#include <cstdint>

// Models 1 to 9 except 7: their announcements carry patch capacity, variant, web ports,
// initialisation state and multicast key.
bool isManagedControllerModel(int model);
// Models 101 to 119 except 111, 112 and 113.
bool isNodeRemoteDeviceModel(int model);
// False for type codes 101 to 110, 114, 115 and 119, true for all others.
bool usesTransferChecksum(int typeCode);
// True for type codes 101 to 110, 114, 115 and 119.
bool usesSmallTransferWindow(int typeCode);
// The fade byte with 255 replaced by 16, ORed with the flags shifted left by 6.
uint8_t daliFadeCode(uint8_t fade, uint8_t flags);
