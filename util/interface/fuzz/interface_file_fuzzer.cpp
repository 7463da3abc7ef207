// Feeds arbitrary bytes to the interface file reader as an import into a project database with a
// resource store and a working folder: a bad file must end in a std::runtime_error with nothing
// left in the working folder, never in a crash, a hang or an unbounded allocation.

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/project/BrevixProjectResourceManager.h"
#include "interface/InterfaceConfiguration.h"
#include "model/ArchiveTypes.h"
#include "util/interface/InterfaceStreamer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir* dir = [] {
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
        auto* d = new QTemporaryDir;
        if (!d->isValid())
            std::abort();
        Archive::DatabaseConfig c;
        c.binaryFileExtension = QStringLiteral("molt");
        c.textFileExtension = QStringLiteral("moltt");
        c.headerFileName = QStringLiteral(".brevix_project");
        c.streamVersion = CurrentStreamVersion;
        Archive::setCurrentDatabase(Archive::createDatabase(c, Archive::projectArrayTable()));
        Archive::EditTransaction t;
        ensureProjectResourceManager();
        t.commit();
        return d;
    }();
    const QString file = dir->filePath(QStringLiteral("in.dat"));
    const QString working = dir->filePath(QStringLiteral("project"));
    QDir().mkpath(working);
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    {
        Archive::EditTransaction t; // never committed: every run starts from the same project
        Archive::ObjectPtr p(new InterfaceConfiguration);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(InterfaceConfigurationArrayId, id, p);
        try {
            InterfaceStreamer(working).read(file, *p.as<InterfaceConfiguration>());
        } catch (const std::runtime_error&) {
            // A refused file leaves no file behind.
            if (!QDir(working).isEmpty())
                std::abort();
        }
    }
    QDir(working).removeRecursively();
    return 0;
}
