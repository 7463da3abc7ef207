#pragma once
// What the usage index reads of a DMX recording (array 55): the identity UUID from its file's
// metadata (null when the recording has no file) and the universe ids (0 to 10,499) that its
// output mapping already sends to. The recording class implements it beside Archive::ObjectBase;
// the index reaches it by dynamic_cast and passes over objects that do not.

#include <QtCore/QUuid>

#include <vector>

namespace ProjectModel {

class DmxRecordingIdentity {
public:
    virtual ~DmxRecordingIdentity() = default;
    virtual QUuid recordingUuid() const = 0;
    virtual std::vector<quint32> outputUniverseIds() const = 0;
};

} // namespace ProjectModel
