// The bridge to the Java front end qelt.trace.Trace: the class-load hook
// through its instrumentClass, and the flush at JVM shut-down.
#ifndef QUARNEL_AGENT_FRONTEND_BRIDGE_H
#define QUARNEL_AGENT_FRONTEND_BRIDGE_H

#include "jvm/jvmpi.h"

// Finds the front end and its two static methods: 1 when usable, else 0.
int initCallbacks(JNIEnv* env);

// CLASS_LOAD_HOOK, on the loading thread; no agent lock held.
void handleClassLoadHook(JNIEnv* env, JVMPI_Event* event);

// JVM_SHUT_DOWN: calls forceWriteStatistictToFrontEnd at most once.
void flushFrontEnd(JNIEnv* env);

#endif
