// The front end's calls for profiling a running JVM (qelt.trace.Trace): the
// start of a profile, reports now, snapshots, what it would say in a status.
// Each runs on the calling thread with no lock held, and what the front end
// allocates meanwhile is not reported. With no front end (its jar missing)
// each gives what says so. The class is the one initialiseFrontEnd found.
#ifndef QUARNEL_JVMTI_FRONTEND_FRONTEND_CALLS_H
#define QUARNEL_JVMTI_FRONTEND_FRONTEND_CALLS_H

#include <jni.h>

#include <cstdint>
#include <string>

// A profile begins: settings are the key=value fields of the start command;
// attached is true when the heap table holds only what was allocated from
// now on (a start by attach, or any start after a stop).
void frontEndProfilingStarted(JNIEnv* env, const std::string& settings, bool attached);

// Every report now, into the folder ("" for the configured one). "ok <page>"
// or "error <why>". collected: the host has just collected the heap, which
// the reports then say; otherwise it is as the last collection left it.
std::string frontEndDump(JNIEnv* env, const std::string& directory, bool collected);

// The scheduled snapshot, when one is due (the front end counts the due
// times from the start and tells a snapshot it could not write). Returns the
// milliseconds until the next is due, -1 when there are no snapshots.
int64_t frontEndTakeDueSnapshot(JNIEnv* env);

// The front end's part of the status: words for a person, and key=value
// fields joined by ";" for a tool.
std::string frontEndStatusText(JNIEnv* env);
std::string frontEndStatusFields(JNIEnv* env);

#endif
