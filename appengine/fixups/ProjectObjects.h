#pragma once
// The objects every project database must hold, and the defaults of a new project.
//
// ensureProjectObjects runs inside the open's edit transaction for every project, new or
// loaded: it adds each required singleton, default group, folder, colour tag, view state, cue
// list and built-in programming table that is missing, and never replaces what is there (a slot
// holding an object of another class counts as missing, and the archive then refuses the add,
// which ends the open). applyNewProjectDefaults runs after it for a new project only.
//
// Archive errors are not caught here: they end the open, which rolls everything back.

#include "archive/ArchiveAccess.h"
#include "archive/ObjectBase.h"

#include <QtCore/QString>

#include <functional>

struct ArchiveProjectInitialiser;
struct OrchelinProjectInitialiser;

namespace ProjectObjects {

// The six colour tags a project without any gets, as 0xAARRGGBB at object ids 1 to 6.
inline constexpr quint32 DefaultColourTags[6] = {0xFFE18383, 0xFFEDB283, 0xFFF3DD75,
                                                 0xFF80CA80, 0xFF83C2C3, 0xFFB47CB4};

// The built-in functions in the order a new project gets them: (object id, group bit).
struct BuiltInFunctionRow {
    quint32 id;
    const char* name;
    quint32 groupBit;
};
const BuiltInFunctionRow (&builtInFunctionTable())[28];

// Class ids of required objects whose classes may not be built into this program yet; they are
// made through the class registry when they are (and skipped until then).
inline constexpr quint32 TriggerDirectoryTypeId = 170;
inline constexpr quint32 DaliSceneDirectoryTypeId = 201;
inline constexpr quint32 DaliProjectPropertiesTypeId = 181;
inline constexpr quint32 IoMTypeTrackerTypeId = 284;

// The number-set size the IO-module type tracker gets for each of the arrays 16, 17 and 18.
inline constexpr quint32 IoMTypeTrackerBits = 32768;
// Sets up a new IO-module type tracker (one number set per array, of the given size); installed
// by default with the IO-module model's own (initialiseNewIoMTypeTracker). Without one the
// tracker keeps its constructor's state.
using IoMTypeTrackerInitialiser = std::function<void(Archive::ObjectBase& tracker, quint32 bitsPerArray)>;
void setIoMTypeTrackerInitialiser(IoMTypeTrackerInitialiser initialiser);

// The host names a new project stores for the cloud service and its monitoring API: the settings
// "Cloud/ServiceHost" and "Cloud/MonitoringHost" of the program, or these defaults.
QString defaultCloudServiceHost();
QString defaultMonitoringHost();
inline constexpr const char* DefaultCloudServiceHost = "cloud.velmarcontrols.net";
inline constexpr const char* DefaultMonitoringHost = "korrin.velmarcontrols.net";

// ---- Required objects

void ensureProjectObjects(int databaseId);

// Adds a default-constructed T at (array, object) unless the committed slot holds a T. True when
// it added one.
template <class T>
bool ensureObject(quint32 arrayId, quint32 objectId, int databaseId)
{
    if (Archive::ConstObjectPtr<T>(Archive::getObject(arrayId, objectId, databaseId)))
        return false;
    Archive::ObjectPtr object(new T());
    Archive::ObjectId id = objectId;
    Archive::addObject(arrayId, id, object, databaseId);
    return true;
}

// Adds one colour tag to array 59 (no presence test).
void addDefaultColourTag(quint32 objectId, quint32 rgb, int databaseId);

// ---- New-project defaults

// Throws std::bad_cast when the record is not an OrchelinProjectInitialiser.
void applyNewProjectDefaults(int databaseId, const ArchiveProjectInitialiser& initialiser);
void createDefaultFunctions(int databaseId);
void createDefaultPlaybackGroups(int databaseId);
void applyNewProjectProperties(int databaseId, const OrchelinProjectInitialiser& initialiser);

} // namespace ProjectObjects
