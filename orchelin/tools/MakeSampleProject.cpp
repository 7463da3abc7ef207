// Writes a project file from code:
//   orchelin_make_sample <file.vq2> [timelines] [stream version] [fixtures] [DMX universes]
// (a stream version of 0 is the current one).
// The repository's samples/Sample.vq2 is written with it (scripts/make-sample-project).

#include "orchelin/SampleProject.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s <file.vq2> [timelines] [stream version] [fixtures] [DMX universes]\n", argv[0]);
        return 2;
    }
    // The working folder lives in a private temporary folder, gone when the tool ends.
    QTemporaryDir scratch;
    qputenv("XDG_DATA_HOME", scratch.path().toLocal8Bit());
    SampleProjectOptions options;
    if (args.size() > 2)
        options.timelines = args[2].toInt();
    if (args.size() > 3)
        options.streamVersion = quint16(args[3].toUInt());
    if (args.size() > 4)
        options.fixtures = args[4].toInt();
    if (args.size() > 5)
        options.dmxUniverses = args[5].toInt();
    QString error;
    if (!writeSampleProject(args[1], options, &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args[1]), qPrintable(error));
        return 1;
    }
    return 0;
}
