#pragma once
// Drawing the CPU-rendered effects into frame arrays and preview images.
//
// FrameArrayRgbWriter lays the fixture elements of a pixel matrix out in channel groups of three
// (cyan, magenta, yellow), one group per element per pixel it lies on, and turns a pixel's
// colour into the channel values of every element on that pixel. fillFrameArray draws one loop
// of a FrameArrayRenderer through it, frame by frame, into the frame array's file; the preview
// functions draw the same renderer into an image.

#include "programming/presets/PresetFamily.h"
#include "programming/presets/TimelineBuilder.h"

#include "playback/FrameArrayStore.h"

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtGui/QImage>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class FixtureModelElement;
class PixelMatrix;
class TimelineFragment;

// One pixel of a pixel matrix with the fixture elements on it, in the matrix's pixel order.
struct PixelMapEntry {
    qint32 column = 0;
    qint32 row = 0;
    std::vector<quint32> elements;
};
using PixelMap = std::vector<PixelMapEntry>;

// The occupied pixels inside the matrix, row by row; a stale index is rebuilt in a copy.
PixelMap pixelMapOf(const PixelMatrix& matrix);

class FrameArrayRgbWriter {
public:
    // Results of open.
    static constexpr int AlreadyOpen = -1; // also: an element of the map does not exist
    static constexpr int AlreadyBuilt = 0;
    static constexpr int Created = 1;
    static constexpr int Failed = 255;

    // Frame arrays larger than this (frames x channels) are refused: the file could not be
    // mapped whole.
    static constexpr quint64 MaxDataBytes = quint64(MappedFile::MaxFileSize - MappedFile::HeaderSize);

    // The model element of a fixture element id; null when it does not exist.
    using ModelLookup = std::function<const FixtureModelElement*(quint32 elementId)>;

    FrameArrayRgbWriter() = default;
    FrameArrayRgbWriter(const FrameArrayRgbWriter&) = delete;
    FrameArrayRgbWriter& operator=(const FrameArrayRgbWriter&) = delete;
    ~FrameArrayRgbWriter() { close(); }

    // Lays out the channel groups of the map and asks the store for the file. Without a lookup
    // the elements are read from the current project.
    int open(quint32 frameArray, const QString& folder, const QUuid& id, const PixelMap& map, qint32 frames,
             const ModelLookup& lookup = {});
    // For callers that lay out their own channels.
    int openPlain(quint32 frameArray, const QString& folder, const QUuid& id, quint32 channels, qint32 frames);

    // Registers element on pixel row; elements without colour mixing get no group.
    void addElement(quint32 row, quint32 elementId, const FixtureModelElement& model);
    // The channel groups of every element of the row in one frame.
    void writePixel(quint32 row, quint32 frame, quint8 cyan, quint8 magenta, quint8 yellow);
    void writeRaw(quint32 frame, quint32 offset, quint32 length, const quint8* bytes);
    // Every frame is written: the file keeps its name when the writer lets go of it.
    void complete();
    // Drops the file (discarded unless complete() came first) and the layout.
    void close();

    bool isOpen() const { return bool(m_ref); }
    quint32 groupCount() const { return m_groups; }
    // Row layout (tests and diagnostics): the first group and the element ids.
    struct Row {
        quint32 base = 0;
        std::vector<quint32> elements;
    };
    const std::vector<Row>& rows() const { return m_rows; }

    // One component's channel range: the values at level 0 and at full level.
    struct Component {
        quint16 zero = 0;
        quint16 full = 0;
        bool inverted = false;
    };
    // The channel value of colour byte c in the range: c x 65536 / 255 as the level, reversed
    // when inverted, rounded.
    static quint16 channelValue(const Component& range, quint8 c);

private:
    using ColourRecord = std::array<Component, 3>;

    FrameArrayStore::Reference m_ref;
    std::map<quint32, ColourRecord> m_elements;
    std::vector<Row> m_rows;
    std::vector<std::vector<const ColourRecord*>> m_rowRecords;
    quint32 m_groups = 0;
};

// The pixel matrix an element's single target resolves to, with its size; nothing when there is
// none or its size is empty.
struct TargetMatrix {
    quint32 number = 0;
    QSize size;
};
std::optional<TargetMatrix> targetMatrixOf(const TimelineFragment& fragment);

// What a frame-array build writes to: the frame array's number and own identifier, and the
// pixel map and size of the pixel matrix it was made for.
struct FrameArrayDestination {
    quint32 number = 0;
    QUuid id;
    PixelMap map;
    QSize size;
};
// Nothing when the fragment's frame array does not exist or was not made for a pixel matrix that
// exists.
std::optional<FrameArrayDestination> frameArrayDestinationOf(const TimelineFragment& fragment);

// One loop of the renderer into the fragment's frame array (the FrameArrayRgbWriter results;
// -1 as well when the frame array or its pixel matrix does not exist). The cancel flag is read
// before the first frame and after every frame; a cancelled fill leaves no file.
int fillFrameArray(const TimelineFragment& fragment, const QString& folder, const TimelineBuilder::CancelFlag& cancel,
                   const FrameArrayRenderer& renderer);

// The renderer at t = 0 (or t) into a black width x height image; incomplete colours leave
// their pixels black.
QImage renderPreviewImage(int width, int height, const FrameArrayRenderer& renderer);
QImage renderPreviewImageAt(int width, int height, const FrameArrayRenderer& renderer, double t);

// The CPU-drawn presets' frame-array builders (Bokeh, Cells, gradient noise, gradient mesh,
// Ripple) registered with FrameArrayBuilders.
namespace CpuPresets {
void registerBuilders();
// A build result as the build worker takes it: anything but 0 and 1 builds nothing.
int builderResult(int fillResult);
} // namespace CpuPresets
