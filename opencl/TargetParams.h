#pragma once
// The 64-byte record that the two lookup kernels read from constant memory, byte for byte as the
// kernel source declares it.

#include <QtCore/QtGlobal>

#include <cstddef>

struct TargetParams {
    float origin[2] = {0, 0};     // top-left of the target or adjustment, layout units
    float size[2] = {0, 0};       // target pixels (targets: enlarged by twice the blur)
    float rOrigin[2] = {0, 0};    // rotation centre, layout units
    float wrapLimits[2] = {0, 0}; // wrap period (the canvas size)
    float maskSize[2] = {0, 0};   // what the normalised position is scaled by to index the mask
    quint32 maskStride = 0;       // bytes per mask line
    float rCos = 0;
    float rSin = 0;
    quint8 multiplier = 0; // layout units per target pixel
    quint8 xWrap = 0;
    quint8 yWrap = 0;
    quint8 mirror = 0;
    quint8 flip = 0;
    quint8 maskInvert = 0;
    quint8 padding[6] = {0, 0, 0, 0, 0, 0};
};
static_assert(sizeof(TargetParams) == 64);
static_assert(offsetof(TargetParams, maskSize) == 32);
static_assert(offsetof(TargetParams, maskStride) == 40);
static_assert(offsetof(TargetParams, rSin) == 48);
static_assert(offsetof(TargetParams, multiplier) == 52);
static_assert(offsetof(TargetParams, maskInvert) == 57);
