#pragma once
// The IoM Lua API of an IO module's Lua state: the request tables "http" and "rdm" (their
// requests send nothing in this system and give nil), "cloud.connected", and the classes a
// script creates with "new": "Mailgun", "Timer", "Alarm", "Stopwatch", "Serial", "AnalogInput",
// "DigitalInput", "DigitalOutput", "Payload" and, in "net", the sockets, servers and TLS values.
// Registered once per module state, before any script runs; every sandbox environment copies
// these globals.

struct lua_State;

void registerIoMLuaApi(lua_State* L);
