// The start of the host and the agent on a JVM that is running already:
// what Agent_OnLoad and VMInit do at a JVM's start, done at once on the
// attaching thread.
#ifndef QUARNEL_JVMTI_ATTACH_LIVE_START_H
#define QUARNEL_JVMTI_ATTACH_LIVE_START_H

#include <jni.h>

#include <string>

#include "jvmti/attach/command_line.h"

// Starts profiling as the start command says; the reply line ("ok ..." or
// "error ..."). On an error nothing is left installed.
std::string startOnLiveJvm(JavaVM* vm, JNIEnv* env, const TCommand& start);

// With every allocation tracked, one collection retires every thread's
// allocation buffer, so that each thread's next allocation is seen; a
// sampled heap has no use for it (see live_start.cpp), and none is made.
void retireAllocationBuffersIfEveryAllocation();

#endif
