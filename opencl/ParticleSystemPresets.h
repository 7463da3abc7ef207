#pragma once
// The built-in particle looks (starfield, fireflies, nebula, bubbles): each fills a particle
// system record from the output size and the few values a user sets, and loads the look's sprite
// through a process-wide cache of the texture resources. The program installs them as its
// particle presets when it loads the library (getParticlePresets).

#include "playback/MediaPlayerInitParams.h"

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtCore/QString>

#include <map>
#include <mutex>

class ParticleSystemTextureCache {
public:
    static ParticleSystemTextureCache& instance();
    // The bytes of the resource, read once and shared afterwards; empty (and not cached, so the
    // next call tries again) when the resource does not open.
    QByteArray getTexture(const QString& path);

private:
    std::mutex m_lock;
    std::map<QString, QByteArray> m_textures;
};

struct ParticleSystemPresets {
    static void initialiseForStarfield(const QSize& size, unsigned short seed, unsigned short particleCount, float speed,
                                       float maxOpacity, const RGBData& colour, bool transparentBackground,
                                       const RGBData& background, ParticleSystem::SysParams& params);
    static void initialiseForFireflies(const QSize& size, unsigned short seed, int cycleDuration,
                                       unsigned short particleCount, unsigned int lifetime, float speed,
                                       float maxOpacity, bool transparentBackground, const RGBData& background,
                                       const RGBData& startColour, const RGBData& endColour,
                                       ParticleSystem::SysParams& params);
    static void initialiseForNebula(const QSize& size, unsigned short seed, int cycleDuration,
                                    unsigned short particleCount, unsigned int lifetime, float speed, float maxOpacity,
                                    bool transparentBackground, const RGBData& background, const RGBData& startColour,
                                    const RGBData& endColour, ParticleSystem::SysParams& params);
    static void initialiseForBubbles(const QSize& size, unsigned short seed, int cycleDuration,
                                     unsigned short particleCount, unsigned int lifetime, float speed, float maxOpacity,
                                     bool transparentBackground, const RGBData& background,
                                     ParticleSystem::SysParams& params);
    // The four as the program's preset hook.
    static ParticlePresets presets();
};

// Exported: fills *out with the library's presets (the program's loader installs them).
extern "C" void getParticlePresets(ParticlePresets* out);
