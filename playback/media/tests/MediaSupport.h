#pragma once
// Fakes of the engine side for the media tests: players that record their calls, an engine that
// hands them out for every effect type, and a compositor that records a pass and publishes two
// alternating output buffers.

#include "playback/Compositor.h"
#include "playback/KernelManager.h"
#include "playback/MediaPlayer.h"
#include "playback/MediaPlayerInitParams.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace mediatest {

class FakePlayer : public MediaPlayer {
public:
    void initPlayer() override
    {
        ++initialisations;
        state = Ready;
    }
    void cleanPlayer() override
    {
        ++cleans;
        state = Cleaned;
    }
    void generateFrame(const MediaPlayerFrameParams& params) override { frames.push_back(params.time); }
    bool getImageRef(void*& image) override
    {
        image = this;
        return state == Ready;
    }
    int initialisations = 0;
    int cleans = 0;
    std::vector<qint32> frames;
};

// Hands out FakePlayers for the effect types (the program's types stay with the factory).
class FakeEngine : public DummyKernelManager {
public:
    FakeEngine() : DummyKernelManager(false) {}
    std::unique_ptr<MediaPlayer> createMediaPlayerInternal(const MediaPlayerInitParams&) const override
    {
        auto player = std::make_unique<FakePlayer>();
        made.push_back(player.get());
        return player;
    }
    std::unique_ptr<Compositor> createCompositor() const override;
    mutable std::vector<FakePlayer*> made;
    mutable class RecordingCompositor* lastCompositor = nullptr;
};

// Takes every pixel, records the calls of a pass, and publishes its output from two buffers
// chosen by the output number's lowest bit.
class RecordingCompositor : public Compositor {
public:
    PixelSink startMemoryInitialise(quint32 count) override
    {
        pixels = count;
        colour[0].assign(std::size_t(count) * 8, 0);
        colour[1].assign(std::size_t(count) * 8, 0);
        calculated[0].assign(std::size_t(count) * 4, 0);
        calculated[1].assign(std::size_t(count) * 4, 0);
        return [](quint32, float, float, const ModelData&) {};
    }
    quint32 getPixelCount() const override { return pixels; }
    void resetComposition() override { calls.push_back("reset"); }
    void clearTargetLookups(unsigned int c, ContentTargetType t) override
    {
        calls.push_back("clearTarget " + std::to_string(int(c)) + " " + std::to_string(t));
    }
    void clearAdjustmentLookups(unsigned int a) override { calls.push_back("clearAdjustment " + std::to_string(int(a))); }
    void doOverride(unsigned int key, const ContentTarget&, const ContentTargetInstance&, unsigned int* values,
                    unsigned int master, const ContentTargetProperties*) override
    {
        calls.push_back("override " + std::to_string(key) + " " + std::to_string(values[0]) + "," +
                        std::to_string(values[1]) + "," + std::to_string(values[2]) + " " + std::to_string(values[3]) +
                        " m" + std::to_string(master));
    }
    void doComposition(PlayElQmz*, unsigned int order, unsigned int key, const ContentTarget&,
                       const ContentTargetInstance&, unsigned int master, const ContentTargetProperties* p) override
    {
        calls.push_back("compose " + std::to_string(order) + " " + std::to_string(key) + " m" + std::to_string(master) +
                        (p ? " live" : ""));
    }
    void applyAdjustment(unsigned int n, const Adjustment&, const ContentTargetProperties*) override
    {
        calls.push_back("adjust " + std::to_string(n));
    }
    void endComposition(unsigned int master) override { calls.push_back("end " + std::to_string(master)); }
    void requestOutput(unsigned int n) override
    {
        requested = n;
        calls.push_back("request " + std::to_string(n));
    }
    OutputAreas getOutput(unsigned int n) override
    {
        if (withholdOutput || n != requested || pixels == 0)
            return {nullptr, nullptr};
        return {colour[n & 1].data(), calculated[n & 1].data()};
    }
    unsigned int getOnstageCount(unsigned int, unsigned int order) override { return order < onstage.size() ? onstage[order] : 0; }
    void releaseOutput(unsigned int n) override { released.push_back(n); }
    Image getImage(unsigned int) const override { return Image(2, 1, Image::FormatArgb32); }

    quint32 pixels = 0;
    std::array<std::vector<quint8>, 2> colour;
    std::array<std::vector<quint8>, 2> calculated;
    std::vector<std::string> calls;
    std::vector<unsigned int> released;
    std::vector<unsigned int> onstage;
    unsigned int requested = 0;
    bool withholdOutput = false;
};

inline std::unique_ptr<Compositor> FakeEngine::createCompositor() const
{
    auto compositor = std::make_unique<RecordingCompositor>();
    lastCompositor = compositor.get();
    return compositor;
}

} // namespace mediatest
