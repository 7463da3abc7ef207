#pragma once
// What the project storage code needs of the project model's classes. The model's archive
// classes implement these small interfaces next to Archive::ObjectBase; the storage code finds
// them in the numbered arrays and reaches them by dynamic_cast, so that it depends on no model
// header. Objects of an array that do not implement the interface are passed over.

#include "archive/ObjectBase.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

#include <map>
#include <vector>

namespace ProjectArrays {
// Archive arrays the storage code reads or edits.
inline constexpr quint32 Misc = 0;
inline constexpr quint32 MediaClip = 7;
inline constexpr quint32 FrameArray = 9;
inline constexpr quint32 Trigger = 16;
inline constexpr quint32 Condition = 17;
inline constexpr quint32 Action = 18;
inline constexpr quint32 Controller = 19;
inline constexpr quint32 InterfaceConfiguration = 22;
inline constexpr quint32 Layout = 23;
inline constexpr quint32 InterfaceTheme = 27;
inline constexpr quint32 FixtureModel = 34;
inline constexpr quint32 Composition = 36;
inline constexpr quint32 UsageTracker = 37;
inline constexpr quint32 InterfaceFont = 39;
inline constexpr quint32 IoModule = 40;
inline constexpr quint32 IoModuleInstance = 41;
inline constexpr quint32 Adjustment = 43;
inline constexpr quint32 BackgroundElement = 51;
inline constexpr quint32 DmxRecording = 55;

// Objects of array 0.
inline constexpr Archive::ObjectId ProjectPropertiesObject = 0;
inline constexpr Archive::ObjectId ResourceKeysObject = 12;
inline constexpr Archive::ObjectId ProjectProvenanceObject = 15;
// Object of array 37.
inline constexpr Archive::ObjectId ResourceManagerObject = 27;
} // namespace ProjectArrays

namespace ProjectModel {

// One (resource UUID, source path) reference held by an object: a layout background element,
// a media clip, a DMX recording, a custom fixture profile of a fixture model, an interface font.
class ResourceReference {
public:
    virtual ~ResourceReference() = default;
    virtual QUuid resourceUuid() const = 0;
    virtual QString resourcePath() const = 0;
    virtual void setResourceUuid(const QUuid& uuid) = 0;
    virtual void setResourcePath(const QString& path) = 0;
    // The name shown to the user for this reference: a clip's or recording's user name, a
    // fixture model's display name with its legacy marking, an interface font's number.
    virtual QString resourceOwnerName() const { return QString(); }
};

// A layout background made by the conversion of old projects: the background element class
// is made through the class registry by its stored name and set up through this interface.
class LayoutBackgroundSetup {
public:
    virtual ~LayoutBackgroundSetup() = default;
    // Image UUID and path, the scale mode, and 10.0 in the value a new layout background gets.
    virtual void setUpLayoutBackground(const QUuid& uuid, const QString& path, quint8 scaleMode) = 0;
};
inline constexpr const char* BackgroundElementClassName = "BackgroundElement";

// A list of background element ids: a layout's, or the project's default layout backgrounds.
class BackgroundList {
public:
    virtual ~BackgroundList() = default;
    virtual QList<Archive::ObjectId> backgroundIds() const = 0;
    virtual void appendBackgroundId(Archive::ObjectId id) = 0;
};

// The project-wide resource settings of the project properties.
class ResourceSettings {
public:
    virtual ~ResourceSettings() = default;
    virtual quint32 resourceTypeMask() const = 0;
    virtual void setResourceTypeMask(quint32 mask) = 0;
    virtual quint32 getResourceUpdateChoice() const = 0;
    virtual void setResourceUpdateChoice(quint32 choice) = 0;
};

struct OutputMask {
    static constexpr quint8 ImageKind = 2;
    quint8 kind = 0;
    QString path;
    QUuid uuid;
    bool isImage() const { return kind == ImageKind; }
};

// An adjustment's output mask.
class OutputMaskHolder {
public:
    virtual ~OutputMaskHolder() = default;
    virtual OutputMask outputMask() const = 0;
    virtual void setOutputMask(const OutputMask& mask) = 0;
};

// A composition's content targets, walked by their packed instance ids (target id << 4 |
// instance id; 255 ends the walk), each with its output mask.
class ContentTargetMasks {
public:
    static constexpr quint32 NoInstance = 255;
    virtual ~ContentTargetMasks() = default;
    virtual quint32 getFirstContentTargetInstance() const = 0;
    virtual quint32 getNextContentTargetInstance(quint32 instance) const = 0;
    virtual bool hasContentTarget(quint8 targetId) const = 0;
    virtual OutputMask contentTargetMask(quint8 targetId) const = 0;
    virtual void setContentTargetMask(quint8 targetId, const OutputMask& mask) = 0;
};

// The images of an interface theme: two splash images (1 landscape, 2 portrait) and four maps
// from a key to an image.
class ThemeImages {
public:
    enum ImageMap { BackgroundImages = 0, Icons = 1, ControlImages = 2, SkinImages = 3 };
    static constexpr int LandscapeSplash = 1;
    static constexpr int PortraitSplash = 2;
    struct Image {
        QUuid uuid;
        QString path;
    };
    virtual ~ThemeImages() = default;
    virtual Image splashImage(int index) const = 0;
    virtual void setSplashImageUuid(int index, const QUuid& uuid) = 0;
    // Also recomputes the image's content digest from the new file.
    virtual void setSplashImagePath(int index, const QString& path) = 0;
    // Keys in ascending order.
    virtual std::vector<quint32> imageKeys(ImageMap map) const = 0;
    virtual Image image(ImageMap map, quint32 key) const = 0;
    virtual void setImageUuid(ImageMap map, quint32 key, const QUuid& uuid) = 0;
    virtual void setImagePath(ImageMap map, quint32 key, const QString& path) = 0;
};

// An interface configuration names its theme.
class ThemeUser {
public:
    virtual ~ThemeUser() = default;
    virtual Archive::ObjectId interfaceThemeId() const = 0;
};

// The legacy key-to-path table of old projects (object 12 of array 0).
class ResourceKeyTable {
public:
    virtual ~ResourceKeyTable() = default;
    // Empty for key -1 or a key the table does not hold.
    virtual QString pathOfKey(int key) const = 0;
    // Keys whose path equals the text exactly.
    virtual QList<int> keysOfPath(const QString& path) const = 0;
};

// A controller's product model id.
class ControllerModel {
public:
    virtual ~ControllerModel() = default;
    virtual quint8 productModelId() const = 0;
};

// A frame array's uuid per controller (-1 = the frame array itself).
class FrameArrayUuids {
public:
    virtual ~FrameArrayUuids() = default;
    virtual QUuid getUuid(int index) const = 0;
};

// Triggers, conditions, actions, IO modules and IO module instances, for the indexes of the
// outputs and serial ports they use.
class IoParameterHolder {
public:
    virtual ~IoParameterHolder() = default;
    // The object's type (trigger, condition or action type; 0 for modules and instances).
    virtual quint32 ioObjectType() const { return 0; }
    // The IO-module parameter map, when the object has one.
    virtual std::map<QString, QVariant> ioParameters() const = 0;
    // The device reference of a "Serial Input" trigger or of an "Output Serial" or "Output
    // Digital" action: (device type, device number).
    virtual std::pair<quint8, quint8> remoteDevice() const { return {0, 0}; }
    // "Output Digital": the output number, and whether it comes from a variable.
    virtual quint8 outputNumber() const { return 255; }
    virtual quint16 outputVariableSlot() const { return 0xFFFF; }
};

} // namespace ProjectModel
