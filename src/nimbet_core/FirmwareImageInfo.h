#pragma once
// Reads the information block of a remote-device firmware image (model, version and, when
// asked, whether the image is intact) from a raw binary image or a Motorola S-record text.

#include <QtCore/QtGlobal>

#include <utility>

class QIODevice;

struct FirmwareImageInfo {
    quint8 model = 0;
    quint8 reserved1 = 0;
    quint8 reserved2 = 0;
    quint8 versionMajor = 0;
    quint8 versionMinor = 0;
    quint8 versionPatch = 0;
    quint8 versionLetter = 0; // 0, or a letter (64 or more)
    quint8 reserved7 = 0;

    bool operator==(const FirmwareImageInfo&) const = default;
};
static_assert(sizeof(FirmwareImageInfo) == 8);

enum FirmwareCheckStatus : quint32 {
    FirmwareNotChecked = 0,
    FirmwareIntact = 2,
    FirmwareCheckFailed = 3,
};

// The block lies 256 bytes after the image start. Without a valid block the information is all
// zero and the status FirmwareNotChecked. With verify, a raw image is checked against the
// CRC-32 (most-significant bit first) in its last four bytes, and an S-record text line by line
// against the line checksums.
std::pair<FirmwareImageInfo, quint32> readFirmwareImageInfo(QIODevice& image, bool verify);

// Model id named by an application name of the block; 0 when unknown.
quint8 firmwareModelForApplicationName(const QByteArray& name);
