// JVMPI CreateSystemThread through JVMTI RunAgentThread. An agent thread
// needs a java.lang.Thread made with JNI, so it can only be started in the
// live phase: a request made earlier (the sampler is asked for during
// start-up) is queued and carried out at VMInit. The host's own threads are
// not announced to the agent: they are the profiler, not the program.
#ifndef QUARNEL_JVMTI_THREADS_SYSTEM_THREADS_H
#define QUARNEL_JVMTI_THREADS_SYSTEM_THREADS_H

#include <jvmti.h>

#include "jvm/jvmpi.h"

jint hostCreateSystemThread(char* name, jint priority, void (*body)(void*));

// Starts the requests queued before the live phase; on the VMInit thread.
void startQueuedSystemThreads(JNIEnv* env);

// True when the thread is one that CreateSystemThread started.
bool isSystemThread(JNIEnv* env, jthread thread);

#endif
