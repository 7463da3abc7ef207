#pragma once
// The pictures the look preset icons draw over their colours, compiled in under ":/icons/".
// GUI thread only: the scaled pictures are cached per process.

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QPixmap>

namespace LookIcons {

enum Picture { DirectColour };

// The resource path of a picture.
QString path(Picture picture);
// The picture at that size; loaded once and scaled again only when the size asked changes.
QPixmap picture(Picture picture, QSize size);

} // namespace LookIcons
