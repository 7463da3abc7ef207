#pragma once
// The look shared by the overlays that cover a whole view while it waits (login, progress): the
// view dimmed with a palette colour at half alpha, and the form framed by the dialog overlay image.

#include <QtGui/QPalette>

class QPainter;
class QRect;
class QWidget;

namespace DialogOverlay {

constexpr int FrameOutset = 36;
constexpr int FrameBorder = 12;

// Fills the overlay with the role's colour (current group) at alpha 128 and draws the frame image
// into the content rectangle grown by 36 px.
void paint(QPainter& painter, const QWidget& overlay, const QRect& content, QPalette::ColorRole dimRole);

} // namespace DialogOverlay
