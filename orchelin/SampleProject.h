#pragma once
// Writes small project files from code: the sample project of the repository and the projects
// the tests open (an older or a newer stored format is a different stream version).

#include <QtCore/QString>

struct SampleProjectOptions {
    quint16 streamVersion = 0; // 0: the current one
    int timelines = 1;
    int fixtures = 0; // of one three-channel (red, green, blue) model
    // A controller of that id with this many DMX universes (ports 0 to n - 1); the fixtures are
    // patched over them in turn, three channels each, and a scene element of the first timeline
    // fades a static scene with their red at full in over 2 s; a start-up trigger starts that
    // timeline. The timeline's cues are left for the build queue to compile.
    int dmxUniverses = 0;
    quint32 controllerId = 0;
};

// Writes a project file with the objects every project holds, the given number of timelines
// (each with its cue list), fixtures and DMX universes. False, with the reason in error, when it cannot.
bool writeSampleProject(const QString& path, const SampleProjectOptions& options, QString* error);
