#pragma once
// The process-wide item models as the application runs them: one activation and one
// deactivation for all of them, and the change receivers the application's listener table names,
// each with the archive array it follows.

#include "archive/ObjectArray.h"

#include <functional>
#include <vector>

class Clipboard;
class CustomPresetModel;
class DmxRecordingModel;
class MediaClipModel;
class NimbetApp;

namespace ItemModels {

struct Receiver {
    // The receiver's name in the application's listener table.
    const char* name;
    quint32 arrayId;
    std::function<void(const Archive::ArrayChangeSignal&)> handle;
};

// One entry per (receiver, array); the layout list has two (layouts and controllers).
const std::vector<Receiver>& changeReceivers();

// Fills every model from the open project (after the usage index is built).
void activateProject();
void deactivateProject();

// The folder lists of the custom presets and the DMX recordings, made on first use and kept to
// the end of the process; the custom preset drags carry the clipboard's instance id.
CustomPresetModel* customPresetModel();
DmxRecordingModel* dmxRecordingModel();
// The media clip list over the open project (its project strategy).
MediaClipModel* mediaClipModel();
void setClipboard(const Clipboard* clipboard);
void setApplication(const NimbetApp* application);

} // namespace ItemModels
