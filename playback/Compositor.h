#pragma once
// What the engine needs of a compositor: the object that renders content onto the pixels of one
// controller's pixel matrices (implemented by the compute library). Before it renders it learns
// every pixel: its position and how its colour channels behave.

#include <QtCore/QtGlobal>

#include <functional>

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

struct CompositorBounds {
    qint32 left = 0;
    qint32 top = 0;
    qint32 right = 0;
    qint32 bottom = 0;
    friend bool operator==(const CompositorBounds&, const CompositorBounds&) = default;
};

class Compositor {
public:
    // Takes (pixel index, x, y, pixel record).
    using PixelSink = std::function<void(quint32 index, float x, float y, const ModelData& data)>;

    virtual ~Compositor() = default;
    // Prepares the pixel memory for pixelCount pixels; an empty sink when it cannot take them.
    virtual PixelSink startMemoryInitialise(quint32 pixelCount) = 0;
    // True when the pixel memory is ready.
    virtual bool finishMemoryInitialise() = 0;

    // Set before the pixels are streamed.
    CompositorBounds bounds;
};
