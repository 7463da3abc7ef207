#pragma once
// The per-controller copies of frame arrays and the tidying of the frame-array folder. After a
// frame array is rendered, every controller that plays frame arrays (types 1, 2, 3, 7 and 10)
// gets a filtered copy holding only what it outputs: the pixels of a pixel matrix whose fixture
// elements it drives, or the channel blocks of a DMX recording whose fixture elements it drives.
// File names come from the FrameArray's identifiers: its own file "{uuid}.fa", a controller's
// copy "{uuid}.ffa"; a fresh identifier never overwrites a file an earlier state still names.

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <boost/dynamic_bitset.hpp>

#include <functional>
#include <map>
#include <vector>

class FrameArray;

namespace FrameArrayFilter {

// Controller types that receive filtered copies.
bool receivesCopies(quint8 controllerType);

// One block of a recorded frame array's channel map: the fixture element it belongs to (its bit
// in the controller's patch) and its length in bytes. Blocks lie back to back in every frame.
struct ChannelBlock {
    quint32 patchBit = 0;
    quint32 length = 0;
};
// The byte ranges (offset in a source frame -> length) of the blocks whose bit the controller's
// patch holds; adjacent kept blocks merge into one range. total receives the kept bytes.
std::map<quint32, quint32> recordedRanges(const std::vector<ChannelBlock>& blocks,
                                          const boost::dynamic_bitset<>& patch, quint32& total);
// The channel map of a recorded frame array from the patch cache's layout (elements ascending).
std::vector<ChannelBlock> recordingChannelMap(quint32 frameArray);

// Writes controller's filtered copy of a recorded frame array; the store's result.
bool filterRecordedFrameArray(quint32 frameArray, const QUuid& uuid, const std::vector<ChannelBlock>& channelMap,
                              quint32 controller);
// Writes controller's filtered copy of a frame array rendered for a pixel matrix; false when the
// pixel matrix no longer exists or the store fails.
bool filterPixelFrameArray(quint32 frameArray, const QUuid& uuid, quint32 pixelMatrix, quint32 controller);

// The filter a frame array needs for one controller, chosen by what it was rendered for; empty
// for other frame arrays.
using Filter = std::function<bool(const QUuid& uuid, quint32 controller)>;
Filter filterFor(const FrameArray& frameArray, quint32 frameArrayNumber);

// Runs the filter once for every controller of a receiving type. With renew, each controller's
// entry first gets a fresh identifier in its own edit (three attempts, then the controller is
// skipped).
void internalFilterFrameArray(quint32 frameArrayNumber, bool renew, const Filter& filter);

// Deletes every plain file directly inside the folder whose name no frame array of the project
// names: retired ".dfa" and ".dffa" files, and copies and arrays no identifier names any more.
// A null own identifier still names its "{00000000-...}.fa". Links and subfolders are left alone.
// Returns the number of files deleted.
int cleanFolder(const QString& folder);

} // namespace FrameArrayFilter
