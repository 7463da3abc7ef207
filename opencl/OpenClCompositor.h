#pragma once
// Composition of content onto the pixels of one layout on the OpenCL device. The program gives
// it the pixels once (positions and output properties); each frame it lays overrides and play
// element images into content-target instances front to back, scales colours inside
// adjustments, runs the final pass (global intensity, gains, amber, white or intensity) and
// copies the output into one of two host buffers that the output drivers read mapped.
//
// Per content-target instance and per adjustment a lookup maps every pixel into the target's
// own frame once; a frame then only runs the per-pixel blends. The program clears lookups when
// a target, instance or adjustment changes.

#include "opencl/OpenCl.h"
#include "opencl/TargetParams.h"

#include "playback/Compositor.h"

#include <array>
#include <map>
#include <vector>

class OpenClCompositor : public Compositor {
public:
    // The most pixels one compositor takes (its buffers stay far below 4 GiB).
    static constexpr quint32 MaxPixels = 1u << 24;

    struct Lookup {
        TargetParams params;
        cl::Buffer paramsBuffer;
        cl::Buffer maskBuffer; // none without a mask
        cl::Buffer lookupBuffer;
    };

    OpenClCompositor();
    ~OpenClCompositor() override;
    OpenClCompositor(const OpenClCompositor&) = delete;
    OpenClCompositor& operator=(const OpenClCompositor&) = delete;

    quint32 getPixelCount() const override { return m_paddedCount; }
    void clearTargetLookups(unsigned int composition, ContentTargetType type) override;
    void clearAdjustmentLookups(unsigned int id) override;
    void resetComposition() override;
    void doOverride(unsigned int key, const ContentTarget& target, const ContentTargetInstance& instance,
                    unsigned int* colour, unsigned int intensity, const ContentTargetProperties* properties) override;
    void doComposition(PlayElQmz* element, unsigned int onstageIndex, unsigned int key, const ContentTarget& target,
                       const ContentTargetInstance& instance, unsigned int intensity,
                       const ContentTargetProperties* properties) override;
    void endComposition(unsigned int globalIntensity) override;
    void applyAdjustment(unsigned int id, const Adjustment& adjustment, const ContentTargetProperties* properties) override;
    void requestOutput(unsigned int frame) override;
    OutputAreas getOutput(unsigned int frame) override;
    unsigned int getOnstageCount(unsigned int frame, unsigned int index) override;
    void releaseOutput(unsigned int frame) override;
    QSize getImageSize() const override;
    Image getImage(unsigned int frame) const override;
    PixelSink startMemoryInitialise(quint32 pixelCount) override;
    bool finishMemoryInitialise() override;

    // 0 composing, 1 output mapped, -1 a step of this frame failed.
    int state() const { return m_state; }
    size_t targetLookupCount() const { return m_targetLookups.size(); }
    size_t adjustmentLookupCount() const { return m_adjustmentLookups.size(); }
    const Lookup* targetLookup(unsigned int key) const;
    const Lookup* adjustmentLookup(unsigned int id) const;

    // The record of a content-target instance's lookup, as built on its first use.
    TargetParams targetParams(const ContentTarget& target, const ContentTargetInstance& instance,
                              const ContentTargetProperties* properties) const;
    TargetParams adjustmentParams(const Adjustment& adjustment, const ContentTargetProperties* properties) const;
    // A cosine or sine rounded to the nearest multiple of 0.0001.
    static float roundedTrig(double value);

private:
    void releaseOutputBuffers();
    Lookup* findOrBuildTargetLookup(unsigned int key, const ContentTarget& target, const ContentTargetInstance& instance,
                                    const ContentTargetProperties* properties);
    Lookup* findOrBuildAdjustmentLookup(unsigned int id, const Adjustment& adjustment,
                                        const ContentTargetProperties* properties);
    bool buildLookup(Lookup& lookup, const Image& mask, bool adjustment);

    quint32 m_paddedCount = 0;
    quint32 m_pixelCount = 0;
    double m_extent[2] = {0, 0};
    std::vector<std::array<float, 2>> m_positions;
    std::vector<ModelData> m_modelData;
    std::map<unsigned int, Lookup> m_targetLookups;
    std::map<unsigned int, Lookup> m_adjustmentLookups;
    qint64 m_pixelAreaSize = 0;
    qint64 m_calculatedAreaSize = 0;
    qint64 m_outputSize = 0;
    cl::Buffer m_positionBuffer;
    cl::Buffer m_pixelDataBuffer;
    cl::Buffer m_hostOutput[2];
    cl::Buffer m_compositionBuffer;
    cl::Buffer m_pixelSubBuffer;
    cl::Buffer m_calculatedSubBuffer;
    cl::Buffer m_onstageSubBuffer;
    cl::Event m_resetEvent;
    cl::Event m_copyEvent;
    int m_state = 0;
    quint8* m_mapped[2] = {nullptr, nullptr};
};
