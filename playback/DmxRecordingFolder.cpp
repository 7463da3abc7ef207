#include "playback/DmxRecordingFolder.h"

#include <QtCore/QMutex>

namespace {

QMutex gMutex;
QString gFolder;
std::function<void(const QString&)> gReader;

} // namespace

void setDmxRecordingFolder(const QString& projectFolder)
{
    std::function<void(const QString&)> reader;
    {
        QMutexLocker lock(&gMutex);
        gFolder = projectFolder;
        reader = gReader;
    }
    if (reader)
        reader(projectFolder);
}

void storeDmxRecordingFolder(const QString& projectFolder)
{
    QMutexLocker lock(&gMutex);
    gFolder = projectFolder;
}

void clearDmxRecordingFolder()
{
    QMutexLocker lock(&gMutex);
    gFolder.clear();
}

QString dmxRecordingFolder()
{
    QMutexLocker lock(&gMutex);
    return gFolder;
}

void setDmxRecordingMetadataReader(std::function<void(const QString& baseFolder)> reader)
{
    QMutexLocker lock(&gMutex);
    gReader = std::move(reader);
}
