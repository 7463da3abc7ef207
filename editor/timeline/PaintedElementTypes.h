#pragma once
// The element type codes (TimelineElParameters::type) the painter creates and the element editor
// tells apart.

#include <QtCore/QtGlobal>

namespace PaintedElementType {
inline constexpr qint32 Recording = 15;
inline constexpr qint32 Scene = 100;
inline constexpr qint32 Media = 200;
inline constexpr qint32 Custom = 206;
inline constexpr qint32 Text = 208;
inline constexpr qint32 GradientMesh = 219;
inline constexpr qint32 DaliLevel = 300;
inline constexpr qint32 DaliRecallScene = 301;
inline constexpr qint32 DaliRgb = 302;
inline constexpr qint32 DaliColourTemperature = 303;
} // namespace PaintedElementType
