#include "programming/presets/FrameFill.h"

#include "programming/presets/ElementLookBuilder.h"

#include "archive/ArchiveAccess.h"
#include "model/PixelMatrix.h"
#include "model/fixtures/FixtureModel.h"
#include "nimbet_core/Logging.h"
#include "programming/FrameArray.h"
#include "programming/TimelineFragment.h"

#include <QtGui/QColor>

namespace {

constexpr quint16 ColourMixingBits = FixtureModelElement::ColourMixFlag | FixtureModelElement::VirtualFunctionFlag;

FrameArrayRgbWriter::Component componentOf(const FixtureModelElement& model, quint32 function)
{
    FrameArrayRgbWriter::Component c;
    if (const ParamRange* range = model.defaultRange(function)) {
        c.zero = range->from;
        c.full = range->to;
        c.inverted = range->isReversed();
    }
    return c;
}

} // namespace

PixelMap pixelMapOf(const PixelMatrix& matrix)
{
    const PixelMatrix* source = &matrix;
    std::optional<PixelMatrix> copy;
    if (source->cellIndex().size != source->getSize()) {
        copy.emplace(*source);
        copy->rebuildIndex();
        source = &*copy;
    }
    PixelMap map;
    map.reserve(source->cellIndex().insideCells.size());
    for (const auto& [cell, entries] : source->cellIndex().insideCells) {
        PixelMapEntry& pixel = map.emplace_back();
        pixel.column = cell.x;
        pixel.row = cell.y;
        pixel.elements.reserve(entries.size());
        for (const auto& [fixture, element] : entries)
            pixel.elements.push_back(element);
    }
    return map;
}

quint16 FrameArrayRgbWriter::channelValue(const Component& range, quint8 c)
{
    const qint64 level = qint64(c) * 65536 / 255;
    const qint64 m = range.inverted ? 65536 - level : level;
    const qint64 z = range.zero;
    const qint64 t = range.full;
    return quint16(z + (((t - z) * m + 32768) >> 16));
}

int FrameArrayRgbWriter::open(quint32 frameArray, const QString& folder, const QUuid& id, const PixelMap& map,
                              qint32 frames, const ModelLookup& lookup)
{
    if (m_ref)
        return AlreadyOpen;
    m_elements.clear();
    m_rows.assign(map.size(), Row());
    m_rowRecords.assign(map.size(), {});
    m_groups = 0;

    FixtureElementModelCache cache;
    for (std::size_t i = 0; i < map.size(); ++i) {
        for (quint32 element : map[i].elements) {
            const FixtureModelElement* model = lookup ? lookup(element) : cache.lookup(element);
            if (model == nullptr) {
                _gDebugPrint("Frame array %u: fixture element %u no longer exists; nothing is built\n", frameArray,
                             element);
                close();
                return AlreadyOpen;
            }
            addElement(quint32(i), element, *model);
        }
    }
    const int result = openPlain(frameArray, folder, id, 3 * m_groups, frames);
    if (result != Created && result != AlreadyBuilt) {
        m_ref.reset();
        return result;
    }
    return result;
}

int FrameArrayRgbWriter::openPlain(quint32 frameArray, const QString& folder, const QUuid& id, quint32 channels,
                                   qint32 frames)
{
    if (m_ref)
        return AlreadyOpen;
    const quint32 count = quint32(std::max(frames, 0));
    if (quint64(channels) * quint64(count) > MaxDataBytes) {
        _gDebugPrint("Frame array %u refused: %u frames of %u channels exceed the size limit\n", frameArray, count,
                     channels);
        return Failed;
    }
    const int result = FrameArrayStore::create(frameArray, folder, id, channels, count, m_ref);
    if (result == 1)
        return Created;
    m_ref.reset();
    return result == 0 ? AlreadyBuilt : Failed;
}

void FrameArrayRgbWriter::addElement(quint32 row, quint32 elementId, const FixtureModelElement& model)
{
    if (row >= m_rows.size())
        return;
    auto found = m_elements.find(elementId);
    if (found == m_elements.end()) {
        if ((model.flags & ColourMixingBits) == 0)
            return;
        found = m_elements
                    .emplace(elementId, ColourRecord{componentOf(model, FixtureFunction::Red),
                                                     componentOf(model, FixtureFunction::Green),
                                                     componentOf(model, FixtureFunction::Blue)})
                    .first;
    }
    Row& r = m_rows[row];
    if (std::find(r.elements.begin(), r.elements.end(), elementId) != r.elements.end())
        return;
    if (r.elements.empty())
        r.base = m_groups;
    r.elements.push_back(elementId);
    m_rowRecords[row].push_back(&found->second);
    ++m_groups;
}

void FrameArrayRgbWriter::writePixel(quint32 row, quint32 frame, quint8 cyan, quint8 magenta, quint8 yellow)
{
    if (!m_ref || row >= m_rows.size())
        return;
    const Row& r = m_rows[row];
    const auto& records = m_rowRecords[row];
    for (std::size_t k = 0; k < records.size(); ++k) {
        const ColourRecord& c = *records[k];
        FrameArrayStore::writePixel(m_ref, r.base + quint32(k), frame, quint8(channelValue(c[0], cyan)),
                                    quint8(channelValue(c[1], magenta)), quint8(channelValue(c[2], yellow)));
    }
}

void FrameArrayRgbWriter::writeRaw(quint32 frame, quint32 offset, quint32 length, const quint8* bytes)
{
    if (m_ref)
        FrameArrayStore::writeBytes(m_ref, frame, offset, length, bytes);
}

void FrameArrayRgbWriter::complete()
{
    FrameArrayStore::completeWrite(m_ref);
}

void FrameArrayRgbWriter::close()
{
    m_ref.reset();
    m_elements.clear();
    m_rows.clear();
    m_rowRecords.clear();
    m_groups = 0;
}

std::optional<TargetMatrix> targetMatrixOf(const TimelineFragment& fragment)
{
    const quint32 number = fragment.getTimelineEl().pixelMatrixId();
    const Archive::ConstObjectPtr<PixelMatrix> matrix(Archive::getObject(PixelMatrix::ArrayId, number));
    if (!matrix)
        return std::nullopt;
    const QSize size = matrix->getSize();
    if (size.width() <= 0 || size.height() <= 0)
        return std::nullopt;
    return TargetMatrix{number, size};
}

std::optional<FrameArrayDestination> frameArrayDestinationOf(const TimelineFragment& fragment)
{
    const auto [sourceArray, sourceId] = fragment.getTimelineEl().frameArraySource();
    if (sourceArray != FrameArray::PixelMatrixArray)
        return std::nullopt;
    FrameArrayDestination target;
    target.number = fragment.getFrameArray();
    const Archive::ConstObjectPtr<FrameArray> array(Archive::getObject(FrameArray::ArrayId, target.number));
    const Archive::ConstObjectPtr<PixelMatrix> matrix(Archive::getObject(PixelMatrix::ArrayId, sourceId));
    if (!array || !matrix)
        return std::nullopt;
    target.id = array->getUuid(-1);
    target.map = pixelMapOf(*matrix);
    target.size = matrix->getSize();
    return target;
}

int fillFrameArray(const TimelineFragment& fragment, const QString& folder, const TimelineBuilder::CancelFlag& cancel,
                   const FrameArrayRenderer& renderer)
{
    const std::optional<FrameArrayDestination> target = frameArrayDestinationOf(fragment);
    if (!target)
        return FrameArrayRgbWriter::AlreadyOpen;
    const PixelMap& map = target->map;
    const qint32 frames = renderer.frameCount(fragment.end() - fragment.start());

    FrameArrayRgbWriter writer;
    const int result = writer.open(target->number, folder, target->id, map, frames);
    const auto cancelled = [&cancel] { return cancel && cancel->load(); };
    if (result == FrameArrayRgbWriter::Created) {
        bool finished = true;
        for (qint32 i = 0; i < frames; ++i) {
            if (cancelled()) {
                finished = false;
                break;
            }
            const double t = double(i) / double(frames);
            for (std::size_t j = 0; j < map.size(); ++j) {
                const quint32 inverse = ~quint32(renderer.colourAt(map[j].column, map[j].row, t));
                writer.writePixel(quint32(j), quint32(i), quint8(inverse), quint8(inverse >> 8), quint8(inverse >> 16));
            }
        }
        // A cancelled fill must not stand as built: the next build would find it and stop.
        if (finished && !cancelled())
            writer.complete();
    }
    writer.close();
    return result;
}

QImage renderPreviewImageAt(int width, int height, const FrameArrayRenderer& renderer, double t)
{
    if (width <= 0 || height <= 0)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.fill(Qt::black);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QColor colour = previewColour(unpackColour(renderer.colourAt(x, y, t)));
            if (colour.isValid())
                image.setPixelColor(x, y, colour);
        }
    return image;
}

QImage renderPreviewImage(int width, int height, const FrameArrayRenderer& renderer)
{
    return renderPreviewImageAt(width, height, renderer, 0.0);
}

namespace CpuPresets {

int builderResult(int fillResult)
{
    return fillResult == 0 || fillResult == 1 ? fillResult : -1;
}

} // namespace CpuPresets
