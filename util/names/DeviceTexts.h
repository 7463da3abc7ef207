#pragma once
// Texts of devices: the maker's remote devices (named by model and device number rather than a
// user number, and referred to by key so that a reference may name a device the project does
// not hold, or any device of a model), other makers' devices, network nodes, IO-module trigger,
// condition and action types, and the upload file name of a controller.
//
// `modelStyle` is the edition index passed on to productModelName: 0-5 an edition, 6 no
// particular edition, 255 the generic words.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

class RDKey;
class NodeKey;
struct IoMTypeKey;

// A device of another maker as references name it: model type and device number.
struct ThirdPartyDeviceKey {
    quint16 model = 0;
    quint8 number = 0;
};

// The device's user name, else its type text; "N: " with the device number in front when
// asked, " (model)" behind when asked. Empty for -1 or a missing device (*isDefault untouched).
QString remoteDeviceDisplayName(quint32 deviceId, quint8 modelStyle, bool withNumber, bool withModel,
                                bool* isDefault = nullptr, int databaseId = 0);
// "<model> number N". Number 0: "any <model>" / "Any <model>" with anyIfZero; else the model
// alone for touch devices and "<model> number ???" for the others. Letter 'd' or 255: "???".
QString remoteDeviceTypeName(const RDKey& key, quint8 modelStyle, bool anyIfZero, bool capitalAny);
QString remoteDeviceTypeName(const RDKey& key, bool anyIfZero, bool capitalAny);
// The long model name with " number N"; number 0 reads the model alone, or "any"/"Any" with it.
QString thirdPartyDeviceTypeText(const ThirdPartyDeviceKey& key, bool anyIfZero, bool capitalAny);
// The node type's name, a blank and the node's text.
QString nodeKeyText(const NodeKey& key, int style);
// "<module name>: <template name>" of the module that registered the type (the template name
// alone when the module has no name); "???" for a type no module holds.
QString ioModuleTypeName(const IoMTypeKey& key);
// ".<serial or name>.upload.<suffix>": the controller's serial number of replication 0, else its
// display name, with every character a file name may not hold (path separators among them)
// replaced by "_". A missing controller reads as its id.
QString controllerUploadFileName(quint32 controllerId, const QString& suffix);

struct DeviceReferenceOptions {
    quint8 modelStyle = 0;
    // For a device the project holds.
    bool withNumber = false;
    bool withModel = false;
    // For a device it does not hold.
    bool anyIfZero = false;
    bool capitalAny = false;
    bool* isDefault = nullptr;
    int databaseId = 0;
};
// The project's device with the key by its display name; otherwise the type text of the key.
QString deviceReferenceText(const RDKey& key, const DeviceReferenceOptions& options);
// A device of another maker (array 58) by id: its name, else its type text (*isDefault set);
// "N: " with the device number and " (long model name)" when asked. Empty for -1 or a missing
// device.
QString thirdPartyDeviceDisplayName(quint32 deviceId, bool withNumber, bool withModel, bool* isDefault = nullptr,
                                    int databaseId = 0);
