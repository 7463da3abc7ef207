#pragma once
// Writes small project files from code: the sample project of the repository and the projects
// the tests open (an older or a newer stored format is a different stream version).

#include <QtCore/QString>

struct SampleProjectOptions {
    quint16 streamVersion = 0; // 0: the current one
    int timelines = 1;
    int fixtures = 0; // of one three-channel model
};

// Writes a project file with the objects every project holds, the given number of empty
// timelines (each with its cue list) and of fixtures. False, with the reason in error, when it cannot.
bool writeSampleProject(const QString& path, const SampleProjectOptions& options, QString* error);
