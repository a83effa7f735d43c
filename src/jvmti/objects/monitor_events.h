// MONITOR_WAIT and MONITOR_WAITED from JVMTI MonitorWait and MonitorWaited,
// on the waiting thread, the monitor named by its object's tag.
#ifndef QUARNEL_JVMTI_OBJECTS_MONITOR_EVENTS_H
#define QUARNEL_JVMTI_OBJECTS_MONITOR_EVENTS_H

#include <jvmti.h>

void JNICALL onMonitorWait(jvmtiEnv* jvmti, JNIEnv* env, jthread thread, jobject object, jlong timeout);
void JNICALL onMonitorWaited(jvmtiEnv* jvmti, JNIEnv* env, jthread thread, jobject object, jboolean timedOut);

#endif
