#pragma once
// The files of the project's frame arrays: pre-rendered effect frames and DMX recordings that the
// playback replays. Every file lives in the "framearrays" folder of the working folder, named by
// an identifier: "{uuid}.fa" for the whole array, "{uuid}.ffa" for the part of it one controller
// outputs (a slot, 0 to 39), ".dfa" and ".dffa" for the files of a deleted array.
//
// The build creates a file, fills it through its write reference, completes it and drops the
// reference; the playback opens it and keeps its read reference while a play element lives. A new
// identifier for an array means new content: files being read live on until their last reader
// lets go, then go from disk.
//
// One process-wide registry (frame-array number -> identifiers and main file) under one lock.
// Reads and writes of frames take no lock and copy nothing.

#include "playback/MappedFile.h"

#include <boost/dynamic_bitset.hpp>

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <array>
#include <algorithm>
#include <map>
#include <memory>
#include <span>
#include <vector>

namespace FrameArrayStore {

using Reference = std::shared_ptr<MappedFileRef>;

inline constexpr int SlotCount = 40;
inline constexpr int MainArray = -1;

struct Entry {
    QUuid main;
    std::array<QUuid, SlotCount> slotIds;
    std::shared_ptr<MappedFile> file;
};

// folder + "{uuid}" + ".ffa" (filtered) or ".fa"; the folder ends with "/".
QString filePath(const QString& folder, const QUuid& id, bool filtered);

// Project activation: nothing to do.
void initialise();
// Project close (keepRegistry false): forgets every array. Files stay on disk; files that
// references still hold stay open until those go.
void clear(bool keepRegistry = false);

// Opens the main array (slot -1) of the frame array with that number, or a slot's filtered file,
// for reading. Empty when the array is unknown to the project, not built, being written, or the
// file is damaged.
Reference openForPlayback(quint32 number, const QString& folder, qint32 slot = MainArray, int databaseId = 0);
Reference openByIdentifier(const QString& folder, const QUuid& id);

// Creates the main file for the build: 1 created (out holds the write reference), 0 already
// built (nothing to do), -1 failure (also while a write reference of the number is held, for a
// null identifier, or when out is not empty).
int create(quint32 number, const QString& folder, const QUuid& id, quint32 width, quint32 frames, Reference& out);
// The build wrote every frame; when the reference goes, the file takes its final name. A write
// reference dropped without this leaves no file.
void completeWrite(const Reference& ref);

// Deletion of an array and its undo: only the extensions change.
void markDeleted(quint32 number, const QString& folder);
void restoreDeleted(quint32 number, const QString& folder);

// The slot's filtered file: for every frame of the main file the given ranges (offset -> length,
// within one frame, lengths adding up to width) laid end to end. False when the number is
// unknown, the main file cannot be read, the slot is outside 0 to 39 or the ranges do not fit.
bool filterByRanges(quint32 number, const QString& folder, const QUuid& id, int slot, quint32 width,
                    const std::map<quint32, quint32>& ranges);
// The ranges of the pixels that the slot's controller outputs: pixel k (3 bytes at 3k) is
// selected when any of its fixtures (pixelFixtures[k], fixture numbers) has its bit set in
// fixtures.
std::map<quint32, quint32> selectionRanges(const std::vector<std::vector<quint32>>& pixelFixtures,
                                           const boost::dynamic_bitset<>& fixtures, quint32& width);
bool filterBySelection(quint32 number, const QString& folder, const QUuid& id, int slot,
                       const std::vector<std::vector<quint32>>& pixelFixtures, const boost::dynamic_bitset<>& fixtures);
void removeFiltered(quint32 number, const QString& folder, int slot);
void removeByIdentifier(const QString& folder, const QUuid& id);

// One byte of a frame: position is a 16.16 fraction of the array (0 first frame, 0x10000 last),
// rounded to the nearest frame. 0 outside the array, for negative positions and without a file.
inline quint8 readChannel(const MappedFile* file, quint32 channel, qint32 position)
{
    if (file == nullptr || file->mapping() == nullptr || position < 0)
        return 0;
    const quint64 stride = file->frameStride();
    const quint32 count = file->frameCount();
    if (channel >= stride || count == 0)
        return 0;
    const quint64 frame = (quint64(count - 1) * quint64(position) + 0x8000) >> 16;
    if (frame >= count)
        return 0;
    const quint64 offset = frame * stride + channel;
    if (offset >= quint64(file->dataSize()))
        return 0;
    return file->mapping()[MappedFile::HeaderSize + offset];
}
inline quint8 readChannel(const Reference& ref, quint32 channel, qint32 position)
{
    return ref ? readChannel(ref->file(), channel, position) : 0;
}

// The whole frame at a position (as readChannel picks it), straight from the mapping; empty when
// the frame lies outside the array or the file. Frames past the capped end of a file are empty;
// a frame that the end cuts short is the part present.
inline std::span<const quint8> frameAt(const MappedFile* file, qint32 position)
{
    if (file == nullptr || file->mapping() == nullptr || position < 0)
        return {};
    const quint64 stride = file->frameStride();
    const quint32 count = file->frameCount();
    if (stride == 0 || count == 0)
        return {};
    const quint64 frame = (quint64(count - 1) * quint64(position) + 0x8000) >> 16;
    const quint64 size = quint64(file->dataSize());
    if (frame >= count || frame * stride >= size)
        return {};
    const quint64 start = frame * stride;
    return {file->mapping() + MappedFile::HeaderSize + start, std::size_t(std::min(stride, size - start))};
}

void writePixel(const Reference& ref, quint32 pixel, quint32 frame, quint8 b0, quint8 b1, quint8 b2);
void writeBytes(const Reference& ref, quint32 frame, quint32 offset, quint32 length, const quint8* bytes);

// What the registry holds for a number (tests and diagnostics); null when unknown.
std::unique_ptr<Entry> entry(quint32 number);

// The last copy of a reference went: gives back its open under the store lock.
void releaseReference(MappedFile& file);

} // namespace FrameArrayStore
