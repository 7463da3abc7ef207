#pragma once
// The model-level steps with which every IO-module undo command changes the project: create,
// remove and restore instances (array 41); add, load, remove, restore and swap modules (array
// 40); re-point IO-module triggers, conditions and actions at an instance; and the capacity
// checks of both arrays. Each keeps the usage tracker (module uses, per-module instance-number
// pools, the UUID index, project feature 27), the IO-module type tracker and the library
// location of a loaded module in step with the archive objects. All but the capacity checks run
// inside the calling command's open edit; archive errors end that edit.

#include "archive/ObjectPtr.h"
#include "programming/IoModuleRecord.h"
#include "io_modules/IoModule.h"

#include <QtCore/QString>

#include <functional>
#include <map>
#include <set>

class IoModuleLibrary;
struct IoModuleLibraryEntry;

// What a command keeps to take an instance out of the project and put it back.
struct IoMInstanceUndoRecord {
    qint32 instanceId = -1;
    Archive::ConstObjectPtr<> savedInstance; // empty while the instance is in the project
    // Objects of arrays 16, 17, 18 to point at the instance again when it is restored.
    std::map<quint32, std::set<quint32>> links;
};

// What a command keeps to take a module out and put it back, or to swap two versions.
struct IoModuleUndoRecord {
    IoModuleLibrary* library = nullptr;
    qint32 moduleId = -1;
    Archive::ConstObjectPtr<> savedModule; // held outside the project
};

namespace BrevixOperations {

inline constexpr qint32 IoModuleFeature = 27;

qint32 createIoMInstance(qint32 moduleId, const IoMPropertyValues& values);
void removeIoMInstance(IoMInstanceUndoRecord& record);
void restoreIoMInstance(IoMInstanceUndoRecord& record);
void relinkIoMInstance(qint32 instanceId, const std::map<quint32, std::set<quint32>>& links, bool set);
bool checkIoMInstanceCapacity(quint32 count);

qint32 addIoModule(const IoModule& description, const QString& sourcePath, const IoMPropertyValues& values,
                   qint32 requestedId);
qint32 loadIoModule(IoModuleLibrary& library, const IoModuleLibraryEntry& entry, const IoMPropertyValues& values);
void removeIoModule(IoModuleUndoRecord& record);
void restoreIoModule(IoModuleUndoRecord& record);
void swapIoModule(IoModuleUndoRecord& record, bool allocateTypes);
bool checkIoModuleCapacity(quint32 count);

// The library entry of the UUID after its module folder was copied under backupFolder + "/module"
// (a fresh folder the copy makes); null when the library does not know the UUID, the module has
// no folder or the copy failed. Outside any edit.
const IoModuleLibraryEntry* backUpModuleFolder(const IoModuleLibrary& library, const QUuid& uuid,
                                               const QString& backupFolder);
// Where backUpModuleFolder puts the copy.
QString moduleBackupPath(const QString& backupFolder);

// Sets the IO-module instance number of the object's IO-module data (arrays 16, 17, 18) opened
// for editing; an object without such data is left alone. False when it has none.
bool setIoMInstanceNumberOf(quint32 arrayId, quint32 objectId, quint32 instance);
// The IO-module data of a trigger, condition or action as the edit sees it; null when none.
const IoMTriggerData* ioMTriggerDataOf(const Archive::ConstObjectPtr<>& object, quint32 arrayId);
// Opens the object for editing and changes its IO-module data; false (nothing changed) when it
// has none.
bool editIoMTriggerData(quint32 arrayId, quint32 objectId, const std::function<void(IoMTriggerData&)>& change);

} // namespace BrevixOperations
