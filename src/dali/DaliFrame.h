#pragma once
// A DALI frame as the controllers carry it in one 32-bit word: the low 25 bits are the frame's
// bits, the seven bits above them its kind and flags.

#include <cstdint>

namespace Dali {

struct Frame {
    static constexpr uint32_t BitsMask = 0x01FFFFFFu;

    uint8_t kindAndFlags = 0; // 7 bits
    uint32_t bits = 0;        // 25 bits

    friend bool operator==(const Frame&, const Frame&) = default;
};

inline uint32_t encodeDaliFrame(const Frame& frame)
{
    return (uint32_t(frame.kindAndFlags & 0x7F) << 25) | (frame.bits & Frame::BitsMask);
}

inline Frame decodeDaliFrame(uint32_t word)
{
    return Frame{uint8_t(word >> 25), word & Frame::BitsMask};
}

} // namespace Dali
