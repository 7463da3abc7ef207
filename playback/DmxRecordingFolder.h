#pragma once
// The process-wide base folder of the open project's DMX recordings. Setting it also has every
// recording's metadata read from its file, through the reader the recordings install (none
// until they do).

#include <QtCore/QString>

#include <functional>

// Stores the project folder as the recordings' base and runs the metadata reader on it.
void setDmxRecordingFolder(const QString& projectFolder);
// Stores the base folder without running the reader (the reader itself sets it this way).
void storeDmxRecordingFolder(const QString& projectFolder);
// Forgets the base folder.
void clearDmxRecordingFolder();
QString dmxRecordingFolder();
// Reads the metadata of every recording of the open project below the base folder.
void setDmxRecordingMetadataReader(std::function<void(const QString& baseFolder)> reader);
