#pragma once
// What the workstation knows about one node (controller, remote device or device of another
// maker), the record every source of node information fills before the node table is updated,
// and the result codes of transfers.

#include "common/comms/NodeMessageCodec.h"
#include "nimbet_core/NodeKey.h"
#include "nimbet_core/SoftwareVersion.h"
#include "nimbet_core/third_party_devices/DeviceDetails.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAddressEntry>

#include <cstdint>
#include <map>
#include <optional>

// Result of a node transfer or remote-site upload.
enum class UploadResult : int {
    Success = 0,
    TimedOut = 1,
    ConnectionError = 2,
    Refused = 3,
    RefusedAuthentication = 4,
    Cancelled = 5,
    RefusedSecond = 6,
    RefusedThird = 7,
};

// Answer to an override discard: 0 discarded, 1 no answer in time.
enum class DiscardOverridesResult : int { Discarded = 0, NoAnswer = 1 };

// The part of the node state that the node's status message fills; reset as a whole when the
// node moves to an address outside the local subnet.
struct NodeStatusBlock {
    uint32_t settingsFlags = 0; // bit 0 DHCP, 1 watchdog, 2 syslog, 3 SNTP, 4 reset protection
    int32_t patchCapacity = 0;
    uint64_t storage = 0;
    uint8_t cardState = 0; // 0 good, 1 missing, 2 read only, 3 corrupt
    uint8_t storageState = 0;
    uint8_t testMode = 0; // 0 or 0x80
    int16_t utcOffsetMinutes = 0;
    int64_t clock = 0; // Unix seconds
    uint32_t gateway = 0;
    uint8_t logLevel = 2;
    uint32_t syslogServer = 0;
    uint32_t sntpServer = 0;
    uint32_t dns1 = 0;
    uint32_t dns2 = 0;
    uint32_t timeRefreshSeconds = 0;
    uint32_t statusWord3 = 0;
    std::map<QString, int32_t> users; // user name to group mask
    uint32_t authTimeoutSeconds = 0;
    QUuid project;
    QString projectText;
    uint32_t statusWord4 = 0;
    QList<uint16_t> attached; // at most 100
    uint64_t status64 = 0;

    // Everything but the clock and the UTC offset.
    bool sameConfiguration(const NodeStatusBlock& other) const;
};

struct NodeState {
    enum Flag : uint32_t {
        NetworkMismatch = 0x1,
        FirmwareMismatch = 0x2,
        Connecting = 0x4,
        SessionReady = 0x8,
        UploadRunning = 0x10,
        DownloadRunning = 0x20,
        BeaconRequested = 0x40,
        RemoteDevice = 0x80,
        DirectNode = 0x100,
        SecurityUninitialised = 0x200,
        ThirdPartyDevice = 0x400,
        DiscardPending = 0x800 | 0x1000,
        MismatchBits = NetworkMismatch | FirmwareMismatch,
        TransferBits = UploadRunning | DownloadRunning,
    };

    uint32_t flags = 0;
    SoftwareVersion firmware;
    NodeKey::TypeVariant nodeType{std::in_place_index<0>, NodeKey::NoControllerType};
    uint8_t modelVariant = 0;
    uint32_t hardwareRevision = 0;
    QNetworkAddressEntry address;          // the node's own address
    QNetworkAddressEntry reachableAddress; // where it was heard from; ip null while offline
    QString nodeText;
    uint16_t wheel = 0;
    uint16_t sessionPort = 0;
    uint16_t webPort = 0;
    uint16_t secureWebPort = 0;
    int32_t interfaceIndex = -1;
    int64_t lastSeen = 0;
    int64_t statusTime = 0;
    NodeStatusBlock status;
    QString cloudProjectId;
    QString cloudDeviceId;
    QString cloudText;
    uint8_t cloudFlag = 0;
    int32_t remoteSiteState = 0;
    int64_t cloudSeen = 0;
    int32_t cloudPermissions = 0;
    NodeMessages::DeviceSettings deviceSettings;
    ThirdPartyDevices::DeviceDetailsPtr deviceDetails;

    bool hasReachableAddress() const { return !reachableAddress.ip().isNull(); }
    // Reachable, neither mismatch bit and the session ready.
    bool isReady() const { return hasReachableAddress() && (flags & 0xB) == SessionReady; }
    bool isSessionReady() const { return flags & SessionReady; }
    bool isTransferRunning() const { return flags & TransferBits; }

    // Clears the uninitialised bit when true, sets it when false; whether the bit changed.
    bool setInitialised(bool initialised);
    // 1 cloud device id set, 2 cloud flag set, 4 remote-site state not 0, 8 (with 4) state 3.
    int remoteSiteFlags() const;
    // Empties the cloud texts, flag, seen time and permissions; the remote-site state stays.
    void clearRemoteSite();
    // The node's web page; empty when it serves none.
    QString webInterfaceUrl(const QString& directHost = {}) const;
};

// Filled by every source of node information before the node table is updated.
struct NodeAnnouncement {
    NodeKey::TypeVariant nodeType{std::in_place_index<0>, NodeKey::NoControllerType};
    int32_t patchCapacity = 0;
    uint8_t modelVariant = 0;
    uint32_t hardwareRevision = 1;
    uint32_t wheel = 0;
    SoftwareVersion firmware;
    QHostAddress sender;
    QString ownAddress;
    uint16_t sessionPort = 0;
    uint16_t prefixLength = 0;
    uint32_t gateway = 0;
    int32_t interfaceIndex = -1;
    int32_t dhcp = 2;
    int32_t webPort = 80;
    int32_t secureWebPort = 443;
    uint8_t initialised = 1;
    uint32_t multicastKey = 0;
    uint8_t testMode = 0;
    int32_t watchdog = 2;
    ThirdPartyDevices::DeviceDetailsPtr deviceDetails;
};

// The model id of a key: the byte of alternative 0, 255 for anything else.
int nodeModelId(const NodeKey& key);
int nodeModelId(const NodeKey::TypeVariant& type);

// The firmware every managed controller must run (2.16.5 release).
SoftwareVersion expectedControllerFirmware();

Q_DECLARE_METATYPE(UploadResult)
Q_DECLARE_METATYPE(DiscardOverridesResult)
