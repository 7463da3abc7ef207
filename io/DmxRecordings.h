#pragma once
// The project's DMX recordings (array 55) and their unpacked files: unpacking every recording at
// activation, one recording from its project resource, removing a recording's folder, the import
// step that fills a new recording from its file, and the engine's recording lookup.

#include <QtCore/QString>

class DmxRecording;

// Sets the base folder and unpacks every recording of the current project there.
void extractProjectDmxRecordings(const QString& workingFolder);
// Unpacks one recording from the project resource that holds its file; false on failure.
bool extractDmxRecordingResource(const DmxRecording& recording);
bool removeDmxRecordingFolder(const DmxRecording& recording);
// Unpacks the recording's file (its file path) and copies the metadata into it: recording UUID,
// description, protocol, duration, universes and the largest frame rate. False when the file is
// not a usable recording (the object is then unchanged), with the reason in *error.
bool importDmxRecording(DmxRecording& recording, QString* error = nullptr);

// Installs the engine's recording lookup (by object id) and runs extractProjectDmxRecordings
// whenever the engine sets its recording folder at activation.
void installDmxRecordings();
