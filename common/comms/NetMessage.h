#pragma once
// The message-type numbers of the node protocol. Types with no role of their own in this program
// have descriptive names; their layouts are still built and read by the codec.

#include <cstdint>

enum class NetMessage : uint16_t {
    RESULT = 1,
    NETWORK_CONFIG_BY_KEY = 2,
    PROJECT_COUNTERS = 3,
    NODE_IDENTITY = 4,
    BEACON = 6,
    TRANSFER_START = 7,
    TRANSFER_DATA = 8,
    TRANSFER_ACK = 9,
    AUTHENTICATION = 10,
    NODE_INFO_REQUEST = 11,
    NODE_INFO = 12,
    HEADER_ONLY_13 = 13,
    TRANSFER_CANCEL = 14,
    NODE_INFO_SHORT = 15,
    NAME_LIST = 16,
    STATUS_REQUEST = 32,
    NODE_STATUS = 33,
    NETWORK_CONFIG = 34,
    SET_CLOCK = 35,
    OUTPUT_LIVE = 36,
    LOG = 37,
    TRIGGER = 38,
    TEXT_PAIR = 39,
    REMOTE_DEVICE_CONFIG = 40,
    DALI_EVENT = 41,
    DALI_COMMAND = 42,
    RDM = 43,
    TIMECODE_INPUT = 44,
    AUDIO_INPUT = 45,
    PROJECT_NUMBERS = 46,
    VALUE_32_BYTES = 47,
    FORMAT_MEMORY_CARD = 48,
    DOWNLOAD_PROJECT = 49,
    DOWNLOAD_OVERRIDES = 50,
    UUID_LIST_REQUEST = 51,
    UUID_LIST = 52,
    TEXT_PAIR_NUMBER = 53,
    FOUR_NUMBERS = 54,
    PROJECT_VALUE_64 = 55,
    PROJECT_NUMBER = 56,
    RECORDS_8_BYTES = 57,
    DEVICE_KEY = 58,
    CLOUD_STATUS = 59,
    CLOUD_DISCONNECT = 60,
    PROJECT_DATA_BLOCK = 61,
    USER_ACCOUNT = 62,
    DEVICE_SETTINGS = 63,
    HEADER_ONLY_64 = 64,
    HEADER_ONLY_70 = 70,
    DISCARD_OVERRIDES = 71,
    DISCARD_OVERRIDES_DONE = 72,
};

// Sub-types of AUTHENTICATION (byte 12).
enum class AuthSubType : uint8_t {
    AUTH_SESSION = 0,
    AUTH_LOGIN = 1,
    AUTH_LOGIN_RESULT = 2,
    AUTH_INITIALISE = 3,
};

// The enumerator's name ("AUTHENTICATION"), or nullptr for a number without a layout.
const char* netMessageName(uint16_t type);

// The rights of a controller user. Admin implies Control, Control implies Status.
enum class SecurityGroup : uint32_t {
    Status = 1,
    Control = 2,
    Admin = 4,
};
