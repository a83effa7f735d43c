// The bridge to the Java front end qelt.trace.Trace: the class-load hook
// through its instrumentClass, the flush at JVM shut-down, and the small
// natives the front end calls.
#ifndef QUARNEL_AGENT_FRONTEND_BRIDGE_H
#define QUARNEL_AGENT_FRONTEND_BRIDGE_H

#include "jvm/jvmpi.h"

// Finds the front end and its two static methods: 1 when usable, else 0.
// Once the class is found it is never looked up again, nor are its methods.
int initCallbacks(JNIEnv* env);

// CLASS_LOAD_HOOK, on the loading thread; no agent lock held.
void handleClassLoadHook(JNIEnv* env, JVMPI_Event* event);

// JVM_SHUT_DOWN: calls forceWriteStatistictToFrontEnd at most once.
void flushFrontEnd(JNIEnv* env);

// The calling thread's CPU time in microseconds for kind 1; 0 for any other
// kind or without a JVMPI interface. On front-end threads, without a lock.
jlong currentThreadTimeMicros(jint kind);

#endif
