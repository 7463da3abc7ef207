#pragma once
// Seeds from the operating system's random source. The device is read directly; when it is
// missing or gives too few bytes the process's system generator answers instead, so callers
// always get a value.

#include <QtCore/QString>

class SystemRandomDevice {
public:
    static QString defaultPath() { return QStringLiteral("/dev/urandom"); }

    explicit SystemRandomDevice(const QString& path = defaultPath());
    ~SystemRandomDevice();
    SystemRandomDevice(const SystemRandomDevice&) = delete;
    SystemRandomDevice& operator=(const SystemRandomDevice&) = delete;

    // Whether the device itself could be opened (false: the fallback answers).
    bool isOpen() const;
    quint32 generate32();
    quint64 generate64();

private:
    struct Private;
    Private* d;
};
