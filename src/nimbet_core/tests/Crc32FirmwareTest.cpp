#include "nimbet_core/Crc32.h"
#include "nimbet_core/FirmwareImageInfo.h"

#include <QtCore/QBuffer>

#include <gtest/gtest.h>

namespace {

TEST(Crc32, CheckValues)
{
    const char text[] = "123456789";
    EXPECT_EQ(crc32(text, 9, 0), 0xCBF43926u);
    EXPECT_EQ(crc32MsbInverted(text, 9, 0), 0xFC891918u);
    EXPECT_EQ(crc32Msb(text, 9, 0), 0x89A1897Fu);
    EXPECT_TRUE(crc32Matches(text, 9, 0xCBF43926u));
    EXPECT_TRUE(crc32MsbMatches(text, 9, 0x89A1897Fu));
    EXPECT_TRUE(crc32MsbInvertedMatches(text, 9, 0xFC891918u));
    EXPECT_FALSE(crc32Matches(text, 8, 0xCBF43926u));
    // Continuing over pieces gives the value over the whole.
    EXPECT_EQ(crc32(text + 4, 5, crc32(text, 4, 0)), 0xCBF43926u);
    EXPECT_EQ(crc32Msb(text + 3, 6, crc32Msb(text, 3)), 0x89A1897Fu);
    EXPECT_EQ(crc32(text, 0, 0x1234u), 0x1234u);
    EXPECT_EQ(crc32Update(Crc32Reflected, text, -5, 77u), 77u);
}

void putLe32(QByteArray& data, int offset, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        data[offset + i] = char((v >> (8 * i)) & 0xFF);
}

QByteArray infoBlock(const QByteArray& name, quint8 v0, quint8 v1, quint8 v2, quint8 v3)
{
    QByteArray block(184, '\0');
    putLe32(block, 0, 0x00FFAA55u);
    putLe32(block, 8, 0x55AAFF00u);
    block.replace(16, std::min<qsizetype>(name.size(), 16), name.left(16));
    putLe32(block, 144, 0x55AAFF00u);
    putLe32(block, 152, 0x00FFAA55u);
    block[160] = char(v0);
    block[161] = char(v1);
    block[162] = char(v2);
    block[163] = char(v3);
    putLe32(block, 168, 0xA55A0FF0u);
    putLe32(block, 176, 0x0FF0A55Au);
    return block;
}

QByteArray rawImage(const QByteArray& block)
{
    QByteArray image(256, '\x11');
    image += block;
    for (int i = 0; i < 600; ++i)
        image += char(i * 7);
    const quint32 crc = crc32Msb(image.constData(), int(image.size()));
    image += QByteArray(4, '\0');
    putLe32(image, int(image.size() - 4), crc);
    return image;
}

std::pair<FirmwareImageInfo, quint32> readImage(const QByteArray& data, bool verify)
{
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return readFirmwareImageInfo(buffer, verify);
}

TEST(FirmwareImageInfo, RawImages)
{
    const QByteArray good = rawImage(infoBlock("ZEKAPP", 2, 1, 7, 0x62));
    auto [info, status] = readImage(good, true);
    EXPECT_EQ(info.model, 103);
    EXPECT_EQ(info.versionMajor, 2);
    EXPECT_EQ(info.versionMinor, 1);
    EXPECT_EQ(info.versionPatch, 7);
    EXPECT_EQ(info.versionLetter, 0x62);
    EXPECT_EQ(status, FirmwareIntact);
    EXPECT_EQ(readImage(good, false).second, FirmwareNotChecked);

    QByteArray damaged = good;
    damaged[700] = char(damaged[700] ^ 0x40);
    EXPECT_EQ(readImage(damaged, true), std::make_pair(info, quint32(FirmwareCheckFailed)));
    EXPECT_EQ(readImage(damaged, false), std::make_pair(info, quint32(FirmwareNotChecked)));

    QByteArray badMarker = good;
    badMarker[256 + 170] = char(badMarker[256 + 170] ^ 1);
    EXPECT_EQ(readImage(badMarker, true), std::make_pair(FirmwareImageInfo{}, 0u));
    EXPECT_EQ(readImage(badMarker, false), std::make_pair(FirmwareImageInfo{}, 0u));

    EXPECT_EQ(readImage(good.left(300), true), std::make_pair(FirmwareImageInfo{}, 0u));
    EXPECT_EQ(readImage(QByteArray(), true), std::make_pair(FirmwareImageInfo{}, 0u));

    struct Name { QByteArray name; int model; int letterIn; int letterOut; };
    const Name names[] = {
        {"HUYAPP", 104, 0, 0}, {"EXTAPP", 108, 5, 0}, {"ZEKAAPP", 105, 64, 64},
        {"ZEKDAPP", 106, 0x41, 0x41}, {"NOSUCHAPP", 0, 0, 0},
        {"ZEKAPPZEKAPPZEKA", 0, 0, 0}, // 16 characters and no zero byte: compared in full
    };
    for (const Name& n : names) {
        const auto result = readImage(rawImage(infoBlock(n.name, 1, 2, 3, quint8(n.letterIn))), false);
        EXPECT_EQ(result.first.model, n.model) << n.name.constData();
        EXPECT_EQ(result.first.versionMajor, 1);
        EXPECT_EQ(result.first.versionLetter, n.letterOut);
    }
}

QByteArray sRecord(char type, const QByteArray& payload)
{
    QByteArray bytes;
    bytes += char(payload.size() + 1);
    bytes += payload;
    unsigned sum = 0;
    for (char b : bytes)
        sum += quint8(b);
    bytes += char(0xFF - (sum & 0xFF));
    return QByteArray("S") + type + bytes.toHex().toUpper() + "\r\n";
}

QByteArray s3(quint32 address, const QByteArray& data)
{
    QByteArray payload;
    payload += char(address >> 24);
    payload += char(address >> 16);
    payload += char(address >> 8);
    payload += char(address);
    return sRecord('3', payload + data);
}

// An S-record image at 0x8000, 32 data bytes a line; lines listed in corrupt get a bad checksum.
QByteArray sRecordImage(const QByteArray& raw, const std::vector<int>& corrupt = {})
{
    QByteArray text = sRecord('0', QByteArray("\0\0hdr", 5));
    int line = 0;
    for (qsizetype at = 0; at < raw.size(); at += 32, ++line) {
        QByteArray record = s3(quint32(0x8000 + at), raw.mid(at, 32));
        if (std::find(corrupt.begin(), corrupt.end(), line) != corrupt.end())
            record[record.size() - 3] = record[record.size() - 3] == '0' ? '1' : '0';
        text += record;
    }
    text += sRecord('7', QByteArray("\0\0\x80\0", 4));
    return text;
}

TEST(FirmwareImageInfo, SRecordImages)
{
    const QByteArray raw = rawImage(infoBlock("HUYAPP", 3, 0, 1, 0));
    const FirmwareImageInfo expected{104, 0, 0, 3, 0, 1, 0, 0};

    struct Case { std::vector<int> corrupt; bool verify; FirmwareImageInfo info; quint32 status; };
    const Case cases[] = {
        {{}, true, expected, FirmwareIntact},
        {{}, false, expected, FirmwareNotChecked},
        {{2}, true, {}, FirmwareNotChecked},  // before the block is complete (it ends in line 13)
        {{2}, false, {}, FirmwareNotChecked},
        {{20}, true, expected, FirmwareCheckFailed},
        {{20}, false, expected, FirmwareNotChecked},
    };
    for (const Case& c : cases) {
        const auto result = readImage(sRecordImage(raw, c.corrupt), c.verify);
        EXPECT_EQ(result.first, c.info) << (c.corrupt.empty() ? -1 : c.corrupt[0]) << c.verify;
        EXPECT_EQ(result.second, c.status);
    }

    // Overlong lines are refused like corrupt ones.
    QByteArray overlong = sRecordImage(raw);
    overlong.insert(overlong.indexOf("\r\n") + 2, "S3" + QByteArray(600, '0') + "\r\n");
    EXPECT_EQ(readImage(overlong, true), std::make_pair(FirmwareImageInfo{}, 0u));

    // A repeated record inside the window would overfill the block: refused.
    QByteArray repeated = sRecordImage(raw);
    const QByteArray blockLine = s3(0x8000 + 256, raw.mid(256, 32));
    repeated.insert(repeated.indexOf(blockLine), blockLine);
    EXPECT_EQ(readImage(repeated, true), std::make_pair(FirmwareImageInfo{}, 0u));

    // Non-hexadecimal digits count as a corrupt line.
    QByteArray notHex = sRecordImage(raw);
    notHex[notHex.indexOf("S3") + 6] = 'G';
    EXPECT_EQ(readImage(notHex, true), std::make_pair(FirmwareImageInfo{}, 0u));
}

} // namespace

namespace {

// Every truncation and many single-byte corruptions of both image forms give an answer (all
// zero or a decoded block) without reading outside the data.
TEST(FirmwareImageInfo, DamagedImagesNeverMisread)
{
    const QByteArray raw = rawImage(infoBlock("EXTAPP", 1, 2, 3, 0));
    const QByteArray text = sRecordImage(raw);
    for (const QByteArray& image : {raw, text}) {
        for (qsizetype cut = 0; cut < image.size(); cut += 7) {
            for (bool verify : {false, true}) {
                const auto result = readImage(image.left(cut), verify);
                EXPECT_TRUE(result.first.model == 0 || result.first.model == 108);
                if (result.first.model == 0) {
                    EXPECT_EQ(result.second, 0u);
                }
            }
        }
        quint32 seed = 12345;
        for (int round = 0; round < 300; ++round) {
            seed = seed * 1103515245u + 12345u;
            QByteArray damaged = image;
            damaged[qsizetype(seed % quint32(image.size()))] = char(seed >> 24);
            const auto result = readImage(damaged, true);
            EXPECT_LE(result.second, 3u);
        }
    }
}

} // namespace
