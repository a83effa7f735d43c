// OBJECT_FREE from JVMTI ObjectFree. Each delivery is counted
// (pending_frees.h), so that the heap reports and the exit can wait for the
// frees still on their way.
#ifndef QUARNEL_JVMTI_OBJECTS_FREE_EVENTS_H
#define QUARNEL_JVMTI_OBJECTS_FREE_EVENTS_H

#include <jvmti.h>

// Posted on the JVM's service thread, where no JNI call may be made.
void JNICALL onObjectFree(jvmtiEnv* jvmti, jlong tag);

#endif
