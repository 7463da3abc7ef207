#pragma once
// What the usage index reads of a DMX recording (array 55): the identity UUID from its file's
// metadata (null when the recording has no file) and the universe ids that its output mapping
// already sends to, one bit per id of the universe array (10,500 bits). The recording class implements it beside Archive::ObjectBase;
// the index reaches it by dynamic_cast and passes over objects that do not.

#include <QtCore/QUuid>

#include <boost/dynamic_bitset.hpp>

namespace ProjectModel {

class DmxRecordingIdentity {
public:
    virtual ~DmxRecordingIdentity() = default;
    virtual QUuid recordingUuid() const = 0;
    virtual boost::dynamic_bitset<unsigned long> outputUniverses() const = 0;
};

} // namespace ProjectModel
