#include "nimbet_core/Crc32.h"

#include <array>

namespace {

using Table = std::array<std::uint32_t, 256>;

Table makeMsbTable()
{
    Table table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t r = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
        table[i] = r;
    }
    return table;
}

Table makeReflectedTable()
{
    Table table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t r = i;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 1u) ? (r >> 1) ^ 0xEDB88320u : (r >> 1);
        table[i] = r;
    }
    return table;
}

const Table& msbTable()
{
    static const Table table = makeMsbTable();
    return table;
}

const Table& reflectedTable()
{
    static const Table table = makeReflectedTable();
    return table;
}

} // namespace

std::uint32_t crc32Update(int table, const void* data, int length, std::uint32_t crc)
{
    if (length <= 0 || data == nullptr)
        return crc;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (table == Crc32MsbFirst) {
        const Table& t = msbTable();
        for (int i = 0; i < length; ++i)
            crc = (crc << 8) ^ t[((crc >> 24) ^ bytes[i]) & 0xFFu];
    } else {
        const Table& t = reflectedTable();
        for (int i = 0; i < length; ++i)
            crc = (crc >> 8) ^ t[(crc ^ bytes[i]) & 0xFFu];
    }
    return crc;
}

std::uint32_t crc32Msb(const void* data, int length, std::uint32_t initial)
{
    return crc32Update(Crc32MsbFirst, data, length, initial);
}

bool crc32MsbMatches(const void* data, int length, std::uint32_t expected, std::uint32_t initial)
{
    return crc32Msb(data, length, initial) == expected;
}

std::uint32_t crc32MsbInverted(const void* data, int length, std::uint32_t initial)
{
    return ~crc32Update(Crc32MsbFirst, data, length, ~initial);
}

bool crc32MsbInvertedMatches(const void* data, int length, std::uint32_t expected,
                             std::uint32_t initial)
{
    return crc32MsbInverted(data, length, initial) == expected;
}

std::uint32_t crc32(const void* data, int length, std::uint32_t previous)
{
    return ~crc32Update(Crc32Reflected, data, length, ~previous);
}

bool crc32Matches(const void* data, int length, std::uint32_t expected, std::uint32_t previous)
{
    return crc32(data, length, previous) == expected;
}
