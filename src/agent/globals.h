// The agent's own state, used by its top files (start-up, dispatcher,
// front-end bridge, monitor waits). Each lower module declares its own
// globals in its headers; globals.cpp defines every one of them.
#ifndef QUARNEL_AGENT_GLOBALS_H
#define QUARNEL_AGENT_GLOBALS_H

#include <atomic>

#include "base/handles_and_locks.h"
#include "jvm/jvmpi.h"

// Set by JVM_INIT_DONE, cleared after the shut-down flush; read without a lock.
extern std::atomic<bool> initDone;

// Guard of the class-load hook: 1 while some thread is inside the front end.
extern std::atomic<int> hookMe;

// Front-end handles found by initCallbacks; possibly written by two threads.
extern std::atomic<jclass> g_TraceClass;
extern std::atomic<jmethodID> g_InstrumentClassMethod;
extern std::atomic<jmethodID> g_ForceWriteMethod;

// Object of the latest monitor event.
extern jobjectID g_MonitorObj QUARNEL_GUARDED_BY(g_MonitorCS);

#endif
