// The front end's getThreadCpuTimes, which only the host can answer: the
// agent speaks JVMPI, which reads no other thread's CPU clock.
#ifndef QUARNEL_JVMTI_FRONTEND_THREAD_CPU_NATIVE_H
#define QUARNEL_JVMTI_FRONTEND_THREAD_CPU_NATIVE_H

#include <jni.h>

// Each thread's own CPU time in the profile, a line a thread in the order of
// the sampling report's threads (thread_cpu_times.h); null without the host
// (the agent on another host), where the front end keeps the sampler's times.
jbyteArray threadCpuTimesArray(JNIEnv* env);

#endif
