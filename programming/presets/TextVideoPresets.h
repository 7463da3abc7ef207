#pragma once
// The presets whose picture is rendered at play time: "Text" (type 208) shows a text in a text
// colour over a background colour, "Live Video" (type 205) the live video input. Every pixel's
// look entries carry its position in the source picture, so the engine samples the rendered text
// or video there; the text entries also carry both colours as start and difference.

#include "programming/presets/ElementLookBuilder.h"

#include "programming/ContentRecords.h"

#include <QtGui/QPixmap>

#include <memory>

namespace TextPreset {
inline constexpr qint32 ElementType = 208;
std::unique_ptr<LookPresetModule> create();
QString summary(const DynamicTextParameters& parameters);
// The preset library's fixed icon.
QPixmap icon(int width, int height);
inline constexpr const char* IconPath = ":/icons/preset_text.png";
// The font's user name, or "Font %1" with its user number; empty for no font.
QString fontDisplayName(qint32 font);
} // namespace TextPreset

namespace LiveVideoPreset {
inline constexpr qint32 ElementType = 205;
std::unique_ptr<LookPresetModule> create();
QString summary(const LiveVideoParameters& parameters);
QPixmap icon(int width, int height);
inline constexpr const char* IconPath = ":/icons/preset_live_video.png";
} // namespace LiveVideoPreset
