#include "programming/presets/FrameArrayFilter.h"

#include "programming/presets/TimelineBuilder.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArchiveException.h"
#include "model/PixelMatrix.h"
#include "model/fixtures/PatchCache.h"
#include "output/Controller.h"
#include "playback/FrameArrayStore.h"
#include "programming/FrameArray.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <optional>
#include <set>

namespace FrameArrayFilter {

bool receivesCopies(quint8 type)
{
    return type == 1 || type == 2 || type == 3 || type == 7 || type == 10;
}

std::map<quint32, quint32> recordedRanges(const std::vector<ChannelBlock>& blocks,
                                          const boost::dynamic_bitset<>& patch, quint32& total)
{
    std::map<quint32, quint32> ranges;
    total = 0;
    quint32 offset = 0;
    bool previousKept = false;
    quint32 rangeStart = 0;
    for (const ChannelBlock& block : blocks) {
        const bool kept = block.patchBit < patch.size() && patch.test(block.patchBit);
        if (kept && block.length > 0) {
            total += block.length;
            if (previousKept)
                ranges[rangeStart] += block.length;
            else
                ranges[rangeStart = offset] = block.length;
        }
        previousKept = kept && block.length > 0;
        offset += block.length;
    }
    return ranges;
}

std::vector<ChannelBlock> recordingChannelMap(quint32 frameArray)
{
    std::vector<ChannelBlock> blocks;
    auto layout = PatchCache::instance().targetMap(qint32(frameArray));
    for (const auto& [element, channel] : layout->channels)
        blocks.push_back({element, channel.channelCount});
    return blocks;
}

bool filterRecordedFrameArray(quint32 frameArray, const QUuid& uuid, const std::vector<ChannelBlock>& channelMap,
                              quint32 controller)
{
    quint32 total = 0;
    std::map<quint32, quint32> ranges;
    {
        auto mask = PatchCache::instance().controllerElementMask(controller);
        ranges = recordedRanges(channelMap, *mask, total);
    }
    return FrameArrayStore::filterByRanges(frameArray, TimelineBuilder::frameArrayFolder(), uuid, int(controller),
                                           total, ranges);
}

bool filterPixelFrameArray(quint32 frameArray, const QUuid& uuid, quint32 pixelMatrix, quint32 controller)
{
    const Archive::ConstObjectPtr<PixelMatrix> matrix(Archive::getObject(PixelMatrix::ArrayId, pixelMatrix));
    if (!matrix)
        return false;
    const PixelMatrix* source = matrix.get();
    std::optional<PixelMatrix> copy;
    if (source->cellIndex().size != source->getSize()) {
        copy.emplace(*source);
        copy->rebuildIndex();
        source = &*copy;
    }
    // The pixels in frame order, each with the fixture elements on it.
    std::vector<std::vector<quint32>> pixels;
    pixels.reserve(source->cellIndex().insideCells.size());
    for (const auto& [cell, entries] : source->cellIndex().insideCells) {
        std::vector<quint32>& elements = pixels.emplace_back();
        for (const auto& [fixture, element] : entries)
            elements.push_back(element);
    }
    boost::dynamic_bitset<> patch;
    {
        auto mask = PatchCache::instance().controllerElementMask(controller);
        patch = *mask;
    }
    return FrameArrayStore::filterBySelection(frameArray, TimelineBuilder::frameArrayFolder(), uuid, int(controller),
                                              pixels, patch);
}

Filter filterFor(const FrameArray& frameArray, quint32 number)
{
    if (frameArray.sourceArray() == FrameArray::DmxRecordingArray) {
        return [number](const QUuid& uuid, quint32 controller) {
            return filterRecordedFrameArray(number, uuid, recordingChannelMap(number), controller);
        };
    }
    if (frameArray.sourceArray() == FrameArray::PixelMatrixArray) {
        const quint32 matrix = frameArray.sourceId();
        return [number, matrix](const QUuid& uuid, quint32 controller) {
            return filterPixelFrameArray(number, uuid, matrix, controller);
        };
    }
    return {};
}

void internalFilterFrameArray(quint32 number, bool renew, const Filter& filter)
{
    if (!filter)
        return;
    std::vector<quint32> controllers;
    for (Archive::ObjectIterator<Controller> it(Archive::getArray(Controller::ArrayId)); it.next();)
        if (receivesCopies(it.current()->getType()) && it.currentId() < quint32(FrameArray::ControllerEntries))
            controllers.push_back(it.currentId());

    for (quint32 n : controllers) {
        QUuid uuid;
        if (renew) {
            bool renewed = false;
            for (int attempt = 0; attempt < 3 && !renewed; ++attempt) {
                try {
                    Archive::EditTransaction edit;
                    Archive::ObjectPtr object = Archive::editObject(FrameArray::ArrayId, number);
                    FrameArray* array = object.as<FrameArray>();
                    if (!array)
                        break;
                    array->renewUuid(int(n));
                    uuid = array->getUuid(int(n));
                    edit.commit();
                    renewed = true;
                } catch (const Archive::archive_exception&) {
                    // Rolled back; tried again.
                }
            }
            if (!renewed)
                continue;
        } else {
            const Archive::ConstObjectPtr<FrameArray> array(Archive::getObject(FrameArray::ArrayId, number));
            if (!array)
                return;
            uuid = array->getUuid(int(n));
        }
        filter(uuid, n);
    }
}

int cleanFolder(const QString& folder)
{
    if (folder.isEmpty())
        return 0;
    std::set<QString> expected;
    for (Archive::ObjectIterator<FrameArray> it(Archive::getArray(FrameArray::ArrayId)); it.next();) {
        const FrameArray& array = *it.current();
        expected.insert(array.getUuid(-1).toString(QUuid::WithBraces) + QStringLiteral(".fa"));
        for (int n = 0; n < FrameArray::ControllerEntries; ++n) {
            const QUuid id = array.getUuid(n);
            if (!id.isNull())
                expected.insert(id.toString(QUuid::WithBraces) + QStringLiteral(".ffa"));
        }
    }
    int removed = 0;
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // Only plain files directly inside: a link is neither followed nor removed.
        if (entry.isSymLink() || !entry.isFile())
            continue;
        if (expected.count(entry.fileName()))
            continue;
        if (QFile::remove(entry.filePath()))
            ++removed;
    }
    return removed;
}

} // namespace FrameArrayFilter
