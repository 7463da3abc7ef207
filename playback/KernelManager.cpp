#include "playback/KernelManager.h"

#include "playback/MediaPlayerInitParams.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLibrary>
#include <QtCore/QStandardPaths>

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace {

std::unique_ptr<KernelManager>& engine()
{
    static std::unique_ptr<KernelManager> instance;
    return instance;
}

// The program's log callback, reached from the library's trace callback.
KernelLogCallback gComputeLog = nullptr;

void forwardComputeTrace(int /*level*/, const char* format, va_list args)
{
    if (!gComputeLog || !format)
        return;
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    // The program's log ends each entry itself.
    const std::size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == '\n')
        text[length - 1] = '\0';
    gComputeLog(text);
}

} // namespace

KernelManager* getKernelManager() { return engine().get(); }

void useDummyKernelManager()
{
    if (!engine())
        engine() = std::make_unique<DummyKernelManager>(true);
}

void destroyKernelManager() { engine().reset(); }

QString openClLibraryPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/lib/libtesserine.so"); }

QString openClCanaryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/openclCanary");
}

bool loadOpenClEngine(KernelLogCallback log) { return loadOpenClEngine(log, openClLibraryPath()); }

void disableOpenClEngine() { useDummyKernelManager(); }

void releaseKernelManager() { destroyKernelManager(); }

QString computeDeviceDisplayName(const ComputeDevice& device)
{
    return device.getVendorName() + QLatin1Char(' ') + device.getPlatformName() + QStringLiteral(" - ")
           + device.getDeviceName() + QStringLiteral(" (") + device.getTypeString() + QLatin1Char(')');
}

bool loadOpenClEngine(KernelLogCallback log, const QString& path)
{
    if (engine())
        return true;
    const QString canary = openClCanaryPath();
    if (QFile::exists(canary)) {
        QFile::remove(canary);
        engine() = std::make_unique<DummyKernelManager>(false);
        return false;
    }
    // The folder is made first: without it no canary would mark the load, and a crash in the
    // drivers would repeat at every start.
    QDir().mkpath(QFileInfo(canary).absolutePath());
    {
        QFile marker(canary);
        if (marker.open(QIODevice::WriteOnly))
            marker.close();
    }
    if (QFileInfo(path).isAbsolute() && QFile::exists(path)) {
        // The handle stays loaded for the life of the process.
        static QLibrary library;
        library.setFileName(path);
        if (auto create = reinterpret_cast<CreateOpenClManagerFunction>(library.resolve("createOpenClManager"))) {
            gComputeLog = log;
            engine().reset(create(&forwardComputeTrace));
            // The library's particle looks replace the stand-in presets.
            using GetPresets = void (*)(ParticlePresets*);
            if (auto presets = reinterpret_cast<GetPresets>(library.resolve("getParticlePresets"))) {
                ParticlePresets installed;
                presets(&installed);
                setParticlePresets(std::move(installed));
            }
        }
        else if (log)
            log(qPrintable(QStringLiteral("OpenCL: %1").arg(library.errorString())));
    } else if (log) {
        log(qPrintable(QStringLiteral("OpenCL: no compute library at %1").arg(path)));
    }
    QFile::remove(canary);
    if (!engine())
        engine() = std::make_unique<DummyKernelManager>(false);
    return true;
}
