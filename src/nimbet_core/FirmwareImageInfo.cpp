#include "nimbet_core/FirmwareImageInfo.h"

#include "nimbet_core/Crc32.h"

#include <QtCore/QIODevice>

#include <map>

namespace {

constexpr qint64 kBlockOffset = 256;
constexpr int kBlockSize = 184;
constexpr int kMaxLineLength = 514;

quint32 readLe32(const unsigned char* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

bool markersRight(const QByteArray& block)
{
    if (block.size() != kBlockSize)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(block.constData());
    return readLe32(p + 0) == 0x00FFAA55u && readLe32(p + 8) == 0x55AAFF00u
        && readLe32(p + 144) == 0x55AAFF00u && readLe32(p + 152) == 0x00FFAA55u
        && readLe32(p + 168) == 0xA55A0FF0u && readLe32(p + 176) == 0x0FF0A55Au;
}

FirmwareImageInfo decodeBlock(const QByteArray& block)
{
    const auto* p = reinterpret_cast<const unsigned char*>(block.constData());
    QByteArray name(reinterpret_cast<const char*>(p + 16), 16);
    const qsizetype end = name.indexOf('\0');
    if (end >= 0)
        name.truncate(end);
    FirmwareImageInfo info;
    info.model = firmwareModelForApplicationName(name);
    info.versionMajor = p[160];
    info.versionMinor = p[161];
    info.versionPatch = p[162];
    info.versionLetter = (p[163] == 0 || p[163] >= 64) ? p[163] : 0;
    return info;
}

std::pair<FirmwareImageInfo, quint32> readRaw(QIODevice& image, bool verify)
{
    if (!image.seek(kBlockOffset))
        return {};
    const QByteArray block = image.read(kBlockSize);
    if (!markersRight(block))
        return {};
    const FirmwareImageInfo info = decodeBlock(block);
    if (!verify)
        return {info, FirmwareNotChecked};

    const qint64 size = image.size();
    const qint64 checked = size - 4;
    unsigned char stored[4];
    if (checked < 0 || !image.seek(checked) || image.read(reinterpret_cast<char*>(stored), 4) != 4
        || !image.seek(0))
        return {info, FirmwareCheckFailed};
    const quint32 expected = readLe32(stored);
    quint32 crc = 0;
    qint64 remaining = checked;
    char chunk[65536];
    while (remaining > 0) {
        const qint64 got = image.read(chunk, std::min<qint64>(remaining, sizeof chunk));
        if (got <= 0)
            return {info, FirmwareCheckFailed};
        crc = crc32Update(Crc32MsbFirst, chunk, int(got), crc);
        remaining -= got;
    }
    return {info, crc == expected ? FirmwareIntact : FirmwareCheckFailed};
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// One S-record line as bytes (count, address, data, checksum); empty when a digit is not
// hexadecimal.
QByteArray lineBytes(const QByteArray& line)
{
    QByteArray bytes;
    bytes.reserve((line.size() - 2) / 2);
    for (qsizetype i = 2; i + 1 < line.size(); i += 2) {
        const int hi = hexValue(line[i]);
        const int lo = hexValue(line[i + 1]);
        if (hi < 0 || lo < 0)
            return {};
        bytes.append(char(hi << 4 | lo));
    }
    return bytes;
}

std::pair<FirmwareImageInfo, quint32> readSRecords(QIODevice& image, bool verify)
{
    if (!image.seek(0))
        return {};
    QByteArray block;
    bool blockOverflow = false;
    bool windowSet = false;
    quint64 windowStart = 0;
    quint64 windowEnd = 0;
    quint32 status = FirmwareNotChecked;

    while (!image.atEnd()) {
        // One more than the longest line, so that an overlong line is seen as such.
        QByteArray line = image.readLine(kMaxLineLength + 2);
        if (line.isEmpty())
            break;
        const bool complete = line.endsWith('\n');
        if (complete)
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > kMaxLineLength || (!complete && !image.atEnd())) {
            status = FirmwareCheckFailed;
            break;
        }
        if (!line.startsWith('S') || line.size() < 10 || line.size() % 2 != 0)
            continue;
        const QByteArray bytes = lineBytes(line);
        unsigned sum = 0;
        for (char b : bytes)
            sum += quint8(b);
        // A record whose count byte disagrees with its length is as corrupt as a bad sum.
        if (bytes.isEmpty() || (sum & 0xFF) != 0xFF || quint8(bytes[0]) != bytes.size() - 1) {
            status = FirmwareCheckFailed;
            break;
        }
        const char type = line[1];
        if (type == '0') {
            windowSet = false;
            block.clear();
            blockOverflow = false;
        } else if (type == '3' && bytes.size() >= 6) {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
            const quint64 address = quint64(p[1]) << 24 | quint64(p[2]) << 16
                                  | quint64(p[3]) << 8 | quint64(p[4]);
            if (!windowSet) {
                windowSet = true;
                windowStart = address + kBlockOffset;
                windowEnd = windowStart + kBlockSize;
            }
            const qsizetype dataEnd = bytes.size() - 1;
            for (qsizetype i = 5; i < dataEnd; ++i) {
                const quint64 at = address + quint64(i - 5);
                if (at < windowStart || at >= windowEnd)
                    continue;
                if (block.size() >= kBlockSize)
                    blockOverflow = true; // overlapping records: more than one block's worth
                else
                    block.append(bytes[i]);
            }
        }
        if (!verify && block.size() >= kBlockSize)
            break;
    }
    if (verify && status != FirmwareCheckFailed)
        status = FirmwareIntact;
    if (blockOverflow || !markersRight(block))
        return {};
    return {decodeBlock(block), verify ? status : quint32(FirmwareNotChecked)};
}

} // namespace

quint8 firmwareModelForApplicationName(const QByteArray& name)
{
    static const std::map<QByteArray, quint8> models = {
        {"HUYAPP", 104}, {"EXTAPP", 108}, {"ZEKAAPP", 105}, {"ZEKAPP", 103}, {"ZEKDAPP", 106}};
    const auto it = models.find(name);
    return it == models.end() ? 0 : it->second;
}

std::pair<FirmwareImageInfo, quint32> readFirmwareImageInfo(QIODevice& image, bool verify)
{
    if (!image.isOpen() || !image.seek(0))
        return {};
    const QByteArray head = image.read(2);
    if (head == "S0")
        return readSRecords(image, verify);
    return readRaw(image, verify);
}
