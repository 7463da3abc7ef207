#pragma once
// What the build reads of the project's DMX recordings (archive array 55): a recording by its
// number, with the identifier of its data (null: no data), its length, frame rate, name and the
// universes its data holds. The recordings subsystem installs the lookup; until then no
// recording exists.

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <optional>
#include <vector>

struct DmxRecordingInfo {
    static constexpr quint32 ArrayId = 55;

    quint32 number = 0;
    QUuid uuid;
    qint64 durationMs = 0;
    double frameRate = 0.0;
    QString name;
    // The universe ids the recorded data holds, in the order the recording lists them.
    std::vector<quint32> universes;
};

namespace DmxRecordingLookup {
using Function = std::function<std::optional<DmxRecordingInfo>(quint32 number)>;
// Safe from any thread.
void install(Function function);
std::optional<DmxRecordingInfo> find(quint32 number);
} // namespace DmxRecordingLookup
