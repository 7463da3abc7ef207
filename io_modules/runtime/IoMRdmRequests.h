#pragma once
// The RDM requests of IO module scripts (table "rdm", from API 2.3.0): the request functions
// discover, get, set and device_info and the response classes "DiscoveryResponse" and
// "Response" (the RDM result codes, status types and ANSI E1.20 parameter ids come with the value
// classes of IoMRdmValues). This system's runtime does not reach RDM devices: every request gives
// nil, no response object is ever made, and so no response handler is ever called. The request functions check their
// arguments as the binding does: the universe must be an rdm.UniverseKey value and the device an
// rdm.DeviceId value.
//
// Everything lives on the "IoM Thread".

#include "io_modules/runtime/IoMLuaObjects.h"
#include "io_modules/runtime/LuaRef.h"

#include <QtCore/QObject>

#include <memory>

struct lua_State;

class IoMRdmDiscoveryResponse;
class IoMRdmResponse;

// The runtime's RDM side for one module state; it answers every request with no response.
class IoMRdm : public QObject {
    Q_OBJECT
public:
    explicit IoMRdm(lua_State* L);
    std::shared_ptr<IoMRdmDiscoveryResponse> discover();
    std::shared_ptr<IoMRdmResponse> get();
    std::shared_ptr<IoMRdmResponse> set();
    // No device information is known: nothing.
    bool deviceInfo();
};

class IoMRdmDiscoveryResponse : public QObject {
    Q_OBJECT
public:
    explicit IoMRdmDiscoveryResponse(lua_State* L)
        : startedHandler(L), deviceFoundHandler(L), finishedHandler(L), errorHandler(L)
    {
    }
    LuaRef startedHandler;
    LuaRef deviceFoundHandler;
    LuaRef finishedHandler;
    LuaRef errorHandler;
};

class IoMRdmResponse : public QObject {
    Q_OBJECT
public:
    explicit IoMRdmResponse(lua_State* L) : startedHandler(L), rxHandler(L), finishedHandler(L), errorHandler(L) {}
    LuaRef startedHandler;
    LuaRef rxHandler;
    LuaRef finishedHandler;
    LuaRef errorHandler;
};

IOM_LUA_SHARED_CLASS(IoMRdmDiscoveryResponse)
IOM_LUA_SHARED_CLASS(IoMRdmResponse)

// The "rdm" request functions and response classes (API 2.3.0 on), beside the value classes and
// constants of IoMRdmValues.
void registerIoMRdmRequestClasses(lua_State* L);
