#pragma once
// The trigger directory: the user order of the triggers, as an order key (a double) per trigger
// id. Object 7 of the misc array 0.

#include "archive/Directory.h"
#include "programming/Trigger.h"

template <>
struct ArchiveDirectoryCode<Trigger, 16u> {
    static constexpr quint32 value = 170;
};

using TriggerDirectory = ArchiveDirectory<Trigger, 16u>;
inline constexpr quint32 TriggerDirectoryArray = 0;
inline constexpr quint32 TriggerDirectoryObject = 7;
