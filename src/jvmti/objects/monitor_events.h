// MONITOR_WAIT and MONITOR_WAITED from JVMTI MonitorWait and MonitorWaited,
// on the waiting thread, the monitor named by its object's tag.
#ifndef QUARNEL_JVMTI_OBJECTS_MONITOR_EVENTS_H
#define QUARNEL_JVMTI_OBJECTS_MONITOR_EVENTS_H

#include <jvmti.h>

void JNICALL onMonitorWait(jvmtiEnv* jvmti, JNIEnv* env, jthread thread, jobject object, jlong timeout);
void JNICALL onMonitorWaited(jvmtiEnv* jvmti, JNIEnv* env, jthread thread, jobject object, jboolean timedOut);

// The monitor of the event being delivered on this thread, with its class's
// tag, so that a dump asked for inside it needs no search of the heap; both
// 0 outside a monitor event.
struct TCurrentMonitor {
    jlong tag = 0;
    jlong classTag = 0;
};
TCurrentMonitor currentMonitor();

#endif
