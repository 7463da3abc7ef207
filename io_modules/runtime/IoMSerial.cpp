#include "io_modules/runtime/IoMSerial.h"

#include "io_modules/runtime/IoMClassTables.h"

#include "io/LogMessage.h"
#include "io_modules/runtime/IoM.h"
#include "io_modules/runtime/IoMLuaObjects.h"
#include "io_modules/runtime/IoMLuaUtils.h"

#include <lua.hpp>

#include <cstring>

IOM_LUA_SHARED_CLASS(IoMSerial)

namespace LuaBind {
const ClassTag Bound<std::shared_ptr<IoMSerial>>::tag{"Serial"};
} // namespace LuaBind

// ---- Manager

bool IoMSerialManager::bind(const SerialResource& port)
{
    if (isBound(port))
        return false;
    m_receive[port];
    m_send[port];
    return true;
}

bool IoMSerialManager::isBound(const SerialResource& port) const
{
    return m_receive.count(port) > 0 || m_send.count(port) > 0;
}

void IoMSerialManager::close(const SerialResource& port)
{
    emit aboutToClose(port);
    m_receive.erase(port);
    m_send.erase(port);
}

QByteArray IoMSerialManager::read(const SerialResource& port, qint64 max)
{
    const auto it = m_receive.find(port);
    if (it == m_receive.end() || max <= 0)
        return QByteArray();
    const QByteArray out = it->second.left(qsizetype(max));
    it->second.remove(0, out.size());
    return out;
}

QByteArray IoMSerialManager::readLine(const SerialResource& port, qint64 max)
{
    const auto it = m_receive.find(port);
    if (it == m_receive.end() || max <= 0)
        return QByteArray();
    const qsizetype feed = it->second.indexOf('\n');
    const qsizetype length = feed < 0 ? it->second.size() : feed + 1;
    return read(port, qMin<qint64>(max, length));
}

bool IoMSerialManager::canReadLine(const SerialResource& port) const
{
    const auto it = m_receive.find(port);
    return it != m_receive.end() && it->second.contains('\n');
}

qint64 IoMSerialManager::receiveSize(const SerialResource& port) const
{
    const auto it = m_receive.find(port);
    return it == m_receive.end() ? 0 : it->second.size();
}

qint64 IoMSerialManager::sendSize(const SerialResource& port) const
{
    const auto it = m_send.find(port);
    return it == m_send.end() ? 0 : it->second.size();
}

qint64 IoMSerialManager::append(const SerialResource& port, const QByteArray& bytes)
{
    const auto it = m_send.find(port);
    if (it == m_send.end())
        return -1;
    it->second.append(bytes);
    return bytes.size();
}

void IoMSerialManager::discardOutput()
{
    for (auto& [port, bytes] : m_send)
        bytes.clear();
}

// ---- Device

IoMSerialIODevice::IoMSerialIODevice(IoMSerialManager* manager) : m_manager(manager)
{
    connect(manager, &IoMSerialManager::readyRead, this, [this](const SerialResource& port) {
        if (m_bound && port == m_port)
            emit readyRead();
    });
    connect(manager, &IoMSerialManager::bytesWritten, this, [this](qint64 count, const SerialResource& port) {
        if (m_bound && port == m_port)
            emit bytesWritten(count);
    });
    connect(manager, &IoMSerialManager::aboutToClose, this, [this](const SerialResource& port) {
        if (m_bound && port == m_port)
            emit aboutToClose();
    });
}

IoMSerialIODevice::~IoMSerialIODevice() = default;

void IoMSerialIODevice::detach()
{
    disconnect(m_manager, nullptr, this, nullptr);
}

bool IoMSerialIODevice::bindPort(const SerialResource& port)
{
    // Only a port this device registered is its own: a refused bind leaves the device as it was,
    // so it can neither write into nor, when closed or destroyed, release another Serial's port.
    if (!m_manager->bind(port))
        return false;
    m_port = port;
    m_bound = true;
    return true;
}

bool IoMSerialIODevice::open(OpenMode mode)
{
    const OpenMode refused = Append | Truncate | Text | Unbuffered;
    if (mode == NotOpen || (mode & refused)) {
        logMessage(5, 2, "%s", "Serial: Unsupported open mode");
        return false;
    }
    return QIODevice::open(mode);
}

void IoMSerialIODevice::close()
{
    if (!m_bound)
        return;
    // Unbound before the handlers run, so a handler that closes again does nothing.
    const SerialResource port = m_port;
    m_manager->close(port);
    m_bound = false;
    m_port = SerialResource();
}

bool IoMSerialIODevice::atEnd() const
{
    return !m_bound || m_manager->receiveSize(m_port) == 0;
}

qint64 IoMSerialIODevice::bytesAvailable() const
{
    return QIODevice::bytesAvailable() + (m_bound ? m_manager->receiveSize(m_port) : 0);
}

qint64 IoMSerialIODevice::bytesToWrite() const
{
    return QIODevice::bytesToWrite() + (m_bound ? m_manager->sendSize(m_port) : 0);
}

bool IoMSerialIODevice::canReadLine() const
{
    return m_bound && m_manager->canReadLine(m_port);
}

qint64 IoMSerialIODevice::readData(char* data, qint64 max)
{
    if (!m_bound)
        return 0;
    const QByteArray bytes = m_manager->read(m_port, max);
    if (bytes.isEmpty())
        return 0;
    std::memcpy(data, bytes.constData(), size_t(bytes.size()));
    return bytes.size();
}

qint64 IoMSerialIODevice::readLineData(char* data, qint64 max)
{
    if (!m_bound)
        return 0;
    const QByteArray bytes = m_manager->readLine(m_port, max);
    if (bytes.isEmpty())
        return 0;
    std::memcpy(data, bytes.constData(), size_t(bytes.size()));
    return bytes.size();
}

qint64 IoMSerialIODevice::writeData(const char* data, qint64 size)
{
    if (!m_bound)
        return -1;
    return m_manager->append(m_port, QByteArray(data, qsizetype(size)));
}

// ---- Serial

IoMSerial::IoMSerial(lua_State* L, IoMSerialManager* manager)
    : IoMStream(L), m_device(std::make_unique<IoMSerialIODevice>(manager))
{
    setDevice(m_device.get());
}

IoMSerial::~IoMSerial()
{
    // This stream's own handler is not called any more; other devices on the port still hear
    // the port close.
    setDevice(nullptr);
    m_device->detach();
    m_device->close();
}

void IoMSerial::pushLuaObject(lua_State* L)
{
    IoMLuaObjects::push(L, std::static_pointer_cast<IoMSerial>(shared_from_this()));
}

// ---- Lua class

namespace {

using IoMLuaObjects::self;

int serialNew(lua_State* L)
{
    IoMSerialManager* manager = IoM::serialService();
    IoMLuaObjects::push(L, manager ? std::make_shared<IoMSerial>(IoMLuaObjects::mainState(L), manager) : nullptr);
    return 1;
}

int serialBind(lua_State* L)
{
    IoMSerial& serial = self<IoMSerial>(L);
    const SerialResource* port = IoMLuaObjects::resource<SerialResource>(L, 2);
    if (!port)
        return luaL_error(L, "bad argument #1 to 'bind' (SerialInterface expected, got %s)", luaL_typename(L, 2));
    lua_pushboolean(L, serial.bind(*port));
    return 1;
}

void registerObjectClasses(lua_State* L)
{
    LuaBind::ClassBuilder<std::shared_ptr<IoMSerial>> serial(L, 0);
    addIoMStreamMembers(serial);
    serial.method("bind", serialBind).end();
}

} // namespace

void registerIoMSerialClasses(lua_State* L)
{
    registerObjectClasses(L);
    // Serial derives from Stream: its class table holds the open modes as well.
    IoMClassTable(L, nullptr, "Serial")
        .function("new", serialNew)
        .function("bind", serialBind)
        .constant("NOT_OPEN_MODE", 0)
        .constant("READ_ONLY_MODE", 1)
        .constant("WRITE_ONLY_MODE", 2)
        .constant("READ_WRITE_MODE", 3)
        .constant("APPEND_MODE", 4)
        .constant("TRUNCATE_MODE", 8)
        .end();
}
