#pragma once
// Which interfaces run on the touch devices a trigger, condition or action names, and the sizes
// of theme images as their files' headers give them.

#include <QtCore/QSize>
#include <QtCore/QtGlobal>

#include <set>
#include <vector>

class InterfaceTheme;
class RDKey;

// The touch screens of the project as one read of its controllers and remote devices, for
// callers that ask for many references at once.
struct TouchScreens {
    struct DeviceScreen {
        quint8 type = 0;
        quint8 number = 0;
        qint32 controllerId = -1;
        quint32 configurationId = 0;
    };
    // WNF controllers: (controller id, configuration id) of those that show an interface.
    std::vector<std::pair<qint32, quint32>> controllerScreens;
    // Remote devices with a touch screen and an interface.
    std::vector<DeviceScreen> deviceScreens;
    bool hasWnf = false;
    bool hasTouchDevice = false;

    static TouchScreens collect();
};

// The interface configuration ids that run on the touch devices the reference names: 100 the
// controller's own screen, 101 to 119 the remote devices of that model (number 0: all of
// them), 255 every touch device; empty for the incoming device (253) and for anything else.
// A controller id of 0 and up keeps to that controller and its devices; -2 means any.
std::set<quint32> collectInterfaceConfigurationIds(const RDKey& device, qint32 controllerId);
std::set<quint32> collectInterfaceConfigurationIds(const RDKey& device, qint32 controllerId, const TouchScreens& screens);

enum class ThemeImageKind { PageBackground, ControlImage };
// The pixel size of a theme image, read from the image file's header only; an invalid size for
// a missing theme, an unknown key or a file that is not a readable image.
QSize themeImageSize(const InterfaceTheme* theme, quint32 key, ThemeImageKind kind);
