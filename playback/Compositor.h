#pragma once
// What the engine needs of a compositor: the object that renders content onto the pixels of one
// controller's layout (implemented by the compute library). Before it renders it learns every
// pixel: its position and how its colour channels behave. Each pass it composes the play
// elements and overrides of the content targets, applies the adjustments and hands its output to
// the output drivers (through the channel-source table).
//
// Every operation of the base is a harmless default, so that a base compositor stands in where
// no compute engine exists: it takes no pixels and never has output.
//
// Calling order: setup (when the layout changes) startMemoryInitialise, the pixels,
// finishMemoryInitialise, resetComposition, requestOutput(n + 1); each pass first getOutput(n + 1)
// (with data: releaseOutput(n), n advances, getOnstageCount, getImage(n)), later
// resetComposition, the lookup clears, doOverride and doComposition per layer and instance,
// applyAdjustment, endComposition(master), requestOutput(n + 1). Output numbers select one of two
// buffers by their lowest bit, so n must be released before n + 2 is requested.

#include "nimbet_core/Image.h"

#include <QtCore/QSize>
#include <QtCore/QtGlobal>

#include <functional>
#include <utility>

class Adjustment;
class ContentTarget;
class ContentTargetInstance;
class PlayElQmz;
struct ContentTargetProperties;

// A content-target number; -1 means all.
using ContentTargetType = int;

// The 8-byte record of one pixel.
struct ModelData {
    enum Flag : quint8 {
        HasAmber = 1,
        HasWhite = 2,
        Monochrome = 4,
        ScaledChannels = 8, // not plain full-range channels, or the pixel is dimmed
        AdditiveWhite = 16,
    };
    quint8 flags = 0;
    quint8 low[3] = {0, 0, 0};         // the colour functions' range starts
    quint8 width[3] = {255, 255, 255}; // their widths, scaled by the pixel's level
    quint8 reserved = 0;

    friend bool operator==(const ModelData&, const ModelData&) = default;
};
static_assert(sizeof(ModelData) == 8);

// The composed area in layout pixels, (0, 0) to (width - 1, height - 1); none by default.
struct CompositorBounds {
    qint32 left = 0;
    qint32 top = 0;
    qint32 right = -1;
    qint32 bottom = -1;
    friend bool operator==(const CompositorBounds&, const CompositorBounds&) = default;
};

class Compositor {
public:
    // Takes (pixel index, x, y, pixel record).
    using PixelSink = std::function<void(quint32 index, float x, float y, const ModelData& data)>;

    // The two host areas of an output: 8 bytes a pixel of colour (red, green, blue, alpha as
    // 16-bit values, low byte first), then 4 bytes a pixel of amber and white; valid until the
    // output is released. Both null: no output.
    using OutputAreas = std::pair<const quint8*, const quint8*>;

    virtual ~Compositor() = default;
    // The output pixels prepared by the memory initialisation.
    virtual quint32 getPixelCount() const { return 0; }
    // Forget cached lookups of a composition (-1: all) and content target (-1: all).
    virtual void clearTargetLookups(unsigned int /*composition*/, ContentTargetType /*target*/) {}
    virtual void clearAdjustmentLookups(unsigned int /*adjustment*/) {}
    virtual void resetComposition() {}
    // Packed instance key: composition << 8 | content target << 4 | instance.
    virtual void doOverride(unsigned int /*instanceKey*/, const ContentTarget&, const ContentTargetInstance&,
                            unsigned int* /*layerValues*/, unsigned int /*master*/, const ContentTargetProperties*) {}
    virtual void doComposition(PlayElQmz*, unsigned int /*order*/, unsigned int /*instanceKey*/, const ContentTarget&,
                               const ContentTargetInstance&, unsigned int /*master*/, const ContentTargetProperties*) {}
    // Finishes the pass at the overall master level (16.16).
    virtual void endComposition(unsigned int /*master*/) {}
    virtual void applyAdjustment(unsigned int /*number*/, const Adjustment&, const ContentTargetProperties*) {}
    virtual void requestOutput(unsigned int /*n*/) {}
    virtual OutputAreas getOutput(unsigned int /*n*/) { return {nullptr, nullptr}; }
    // Pixels the element composed with that order number (0 to 255) covers in output n.
    virtual unsigned int getOnstageCount(unsigned int /*n*/, unsigned int /*order*/) { return 0; }
    virtual void releaseOutput(unsigned int /*n*/) {}
    virtual QSize getImageSize() const { return QSize(-1, -1); }
    virtual Image getImage(unsigned int /*n*/) const { return Image(); }
    // Prepares the pixel memory for pixelCount pixels; an empty sink when it cannot take them.
    virtual PixelSink startMemoryInitialise(quint32 /*pixelCount*/) { return {}; }
    // True when the pixel memory is ready.
    virtual bool finishMemoryInitialise() { return true; }

    // Set before the pixels are streamed.
    CompositorBounds bounds;
};
