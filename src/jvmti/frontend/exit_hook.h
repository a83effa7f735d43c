// The JVM's exit as the host gives it to the agent. The reports are written
// from a shutdown hook of the JVM's own (after the program's hooks have
// run), while the JVM is still whole: every collector still collects, and
// the heap can be settled before the JVM's own exit work begins (see
// exit_heap.h). Only when that hook never ran (Runtime.halt, or a JVM that
// refused it) are they written in VMDeath, where a concurrent collector can
// no longer collect and the histogram says so.
#ifndef QUARNEL_JVMTI_FRONTEND_EXIT_HOOK_H
#define QUARNEL_JVMTI_FRONTEND_EXIT_HOOK_H

#include <jni.h>

// At VMInit, on main, after the front end is initialised.
void registerExitHook(JNIEnv* env);

// The shut-down on this thread, at most once in a run: the heap settled,
// then JVM_SHUT_DOWN delivered, then the frees let finish. atVmDeath tells
// the late path (VMDeath) from the hook.
void shutDownOnce(JNIEnv* env, bool atVmDeath);

#endif
