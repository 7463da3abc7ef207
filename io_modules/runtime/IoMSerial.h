#pragma once
// Serial ports of IO module scripts ("Serial"). All ports are served by the runtime's one
// IoMSerialManager, which keeps a receive and a send buffer per bound port. This system has no
// port hardware behind it: what a script writes waits in the send buffer until the next refresh
// step and is then discarded, and nothing fills the receive buffers, so reads give no data.
// Binding, opening, closing, the write results and the about-to-close handler work as on a port.
//
// Everything lives on the "IoM Thread"; the manager and the devices are connected directly, so
// about-to-close handlers run inside the close() that caused them.

#include "io_modules/runtime/IoMStream.h"
#include "io_modules/runtime/LuaRef.h"

#include "archive/project/IoResources.h"

#include <QtCore/QByteArray>
#include <QtCore/QIODevice>
#include <QtCore/QObject>

#include <map>
#include <memory>

struct lua_State;

class IoMSerialManager : public QObject {
    Q_OBJECT
public:
    // True when the port was free: it gets empty buffers. False when it is bound already.
    bool bind(const SerialResource& port);
    bool isBound(const SerialResource& port) const;
    // Tells every device on the port it is closing, then drops the port's buffers.
    void close(const SerialResource& port);
    QByteArray read(const SerialResource& port, qint64 max);
    QByteArray readLine(const SerialResource& port, qint64 max);
    bool canReadLine(const SerialResource& port) const;
    qint64 receiveSize(const SerialResource& port) const;
    qint64 sendSize(const SerialResource& port) const;
    // The bytes appended, or -1 when the port is not bound.
    qint64 append(const SerialResource& port, const QByteArray& bytes);
    // Empties every send buffer; once per refresh step.
    void discardOutput();

signals:
    void readyRead(const SerialResource& port);
    void bytesWritten(qint64 count, const SerialResource& port);
    void aboutToClose(const SerialResource& port);

private:
    std::map<SerialResource, QByteArray> m_receive;
    std::map<SerialResource, QByteArray> m_send;
};

// The device of one Serial: bound to one port of the manager.
class IoMSerialIODevice : public QIODevice {
    Q_OBJECT
public:
    explicit IoMSerialIODevice(IoMSerialManager* manager);
    ~IoMSerialIODevice() override;

    // Stores the port (replacing a previous one, which stays registered) and registers it;
    // false when another Serial (or this one) holds it already.
    bool bindPort(const SerialResource& port);
    bool isBound() const { return m_bound; }
    // Stops following the manager's signals (before destruction).
    void detach();

    bool isSequential() const override { return true; }
    // Refuses no-open, append, truncate, text and unbuffered modes with a warning.
    bool open(OpenMode mode) override;
    // Releases the bound port (every device on it hears aboutToClose); the open mode stays.
    void close() override;
    bool atEnd() const override;
    qint64 bytesAvailable() const override;
    qint64 bytesToWrite() const override;
    bool canReadLine() const override;

protected:
    qint64 readData(char* data, qint64 max) override;
    qint64 readLineData(char* data, qint64 max) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    IoMSerialManager* m_manager;
    SerialResource m_port;
    bool m_bound = false;
};

// A stream whose device, made at construction, is a port of the manager.
class IoMSerial : public IoMStream {
public:
    IoMSerial(lua_State* L, IoMSerialManager* manager);
    ~IoMSerial() override;

    IoMSerialIODevice& serialDevice() { return *m_device; }
    bool bind(const SerialResource& port) { return m_device->bindPort(port); }
    void pushLuaObject(lua_State* L) override;

private:
    std::unique_ptr<IoMSerialIODevice> m_device;
};
