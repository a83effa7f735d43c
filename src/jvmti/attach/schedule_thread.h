// The host's schedule thread, "QELT schedule": an agent thread (not the
// program's, never sampled, its allocations never recorded) that keeps the
// status property fresh about once a second while profiling runs, and
// has the front end take each snapshot when it is due, waking at the time
// the front end names. While profiling is stopped it sleeps until woken.
#ifndef QUARNEL_JVMTI_ATTACH_SCHEDULE_THREAD_H
#define QUARNEL_JVMTI_ATTACH_SCHEDULE_THREAD_H

#include <jni.h>

// Starts the thread once (queued until VMInit on a JVM starting up).
void startScheduleThread();

// Profiling started or stopped: the thread looks again at once (the front
// end counts the snapshots' due times from each start).
void wakeScheduleThread();

// The JVM is going: no snapshot is begun from now on.
void endSchedule();

// The status property, now, on the calling thread.
void refreshStatus(JNIEnv* env);

#endif
