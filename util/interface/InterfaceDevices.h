#pragma once
// Which interfaces run on the touch devices a trigger, condition or action names, and the sizes
// of theme images as their files' headers give them.

#include <QtCore/QSize>
#include <QtCore/QtGlobal>

#include <set>

class InterfaceTheme;
class RDKey;

// The interface configuration ids that run on the touch devices the reference names: 100 the
// controller's own screen, 101 to 119 the remote devices of that model (number 0: all of
// them), 255 every touch device; empty for the incoming device (253) and for anything else.
// A controller id of 0 and up keeps to that controller and its devices; -2 means any.
std::set<quint32> collectInterfaceConfigurationIds(const RDKey& device, qint32 controllerId);

enum class ThemeImageKind { PageBackground, ControlImage };
// The pixel size of a theme image, read from the image file's header only; an invalid size for
// a missing theme, an unknown key or a file that is not a readable image.
QSize themeImageSize(const InterfaceTheme* theme, quint32 key, ThemeImageKind kind);
