#include "nimbet_core/SystemRandom.h"

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>

struct SystemRandomDevice::Private {
    QFile device;
};

SystemRandomDevice::SystemRandomDevice(const QString& path)
    : d(new Private)
{
    d->device.setFileName(path);
    // Unbuffered: a random device gives what is asked, and nothing is read ahead for nothing.
    d->device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

SystemRandomDevice::~SystemRandomDevice()
{
    delete d;
}

bool SystemRandomDevice::isOpen() const
{
    return d->device.isOpen();
}

quint32 SystemRandomDevice::generate32()
{
    quint32 value = 0;
    if (d->device.isOpen() && d->device.read(reinterpret_cast<char*>(&value), sizeof value) == qint64(sizeof value))
        return value;
    return QRandomGenerator::system()->generate();
}

quint64 SystemRandomDevice::generate64()
{
    quint64 value = 0;
    if (d->device.isOpen() && d->device.read(reinterpret_cast<char*>(&value), sizeof value) == qint64(sizeof value))
        return value;
    return QRandomGenerator::system()->generate64();
}
