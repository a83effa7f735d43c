// The agent-wide state. Plain values start at their initial values; the
// object globals are built when the library loads, in the order of
// globals.cpp, and are deliberately never destroyed: the JVM's threads (the
// sampler among them) keep running while the process exits, so nothing they
// may touch is torn down under them.
#ifndef QUARNEL_AGENT_GLOBALS_H
#define QUARNEL_AGENT_GLOBALS_H

#include <atomic>
#include <string>

#include "agent/tmutex.h"
#include "heap/instance_info.h"
#include "jvm/jvmpi.h"
#include "registry/filter_list.h"

// Set by JVM_OnLoad; read by every thread that enters the agent afterwards.
extern JavaVM* jvm;
extern JVMPI_Interface* jvmpi_interface;

// Set by JVM_INIT_DONE, cleared after the shut-down flush; read without a lock.
extern std::atomic<bool> initDone;

// Guard of the class-load hook: 1 while some thread is inside the front end.
extern std::atomic<int> hookMe;

// Front-end handles found by initCallbacks; possibly written by two threads.
extern std::atomic<jclass> g_TraceClass;
extern std::atomic<jmethodID> g_InstrumentClassMethod;
extern std::atomic<jmethodID> g_ForceWriteMethod;

// Depth of allocation traces; set once at start-up. 0 or less: no traces.
extern int g_SitesLevel;

extern TMutex& g_SamplingCS;
extern TMutex& g_CSInstances;
extern TMutex& g_MonitorCS;

// Object of the latest monitor event.
extern jobjectID g_MonitorObj GUARDED_BY(g_MonitorCS);

// The sampling report buffer.
extern std::string& g_OutputString GUARDED_BY(g_SamplingCS);

// Method filters of the front end; readers take no lock.
extern TFilterList& g_Filters;

// The live-object table.
extern TInstanceTable& g_Instances GUARDED_BY(g_CSInstances);

#endif
