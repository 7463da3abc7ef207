#pragma once
// Table-driven CRC-32 in both bit orders: most-significant bit first (polynomial 0x04C11DB7,
// the bzip2 form when inverted) and reflected (polynomial 0xEDB88320, as zlib, PNG and Ethernet
// compute it).

#include <cstdint>

enum Crc32Table : int {
    Crc32MsbFirst = 0,
    Crc32Reflected = 1,
};

// The raw table update of a register; a length of 0 or less leaves it unchanged.
std::uint32_t crc32Update(int table, const void* data, int length, std::uint32_t crc);

std::uint32_t crc32Msb(const void* data, int length, std::uint32_t initial = 0);
bool crc32MsbMatches(const void* data, int length, std::uint32_t expected,
                     std::uint32_t initial = 0);
std::uint32_t crc32MsbInverted(const void* data, int length, std::uint32_t initial = 0);
bool crc32MsbInvertedMatches(const void* data, int length, std::uint32_t expected,
                             std::uint32_t initial = 0);
// zlib's crc32: pass the previous result to continue over further data (0 to start).
std::uint32_t crc32(const void* data, int length, std::uint32_t previous = 0);
bool crc32Matches(const void* data, int length, std::uint32_t expected,
                  std::uint32_t previous = 0);
