// OBJECT_FREE from JVMTI ObjectFree. Each delivery is counted
// (pending_frees.h), so that the heap reports and the exit can wait for the
// frees still on their way.
//
// ObjectFree is switched on once, the first time the agent enables
// OBJECT_FREE, and never switched again: a later disable or enable only
// changes the agent's flag, which the callback reads. Every call that
// switches ObjectFree (SetEventNotificationMode, as SetEventCallbacks) first
// flushes the JVM's pending frees of that environment; while ObjectFree is
// on there, the flush waits for any thread posting its frees, and on JDK 17
// the service thread posting a batch can be waiting for a safepoint that
// the flushing thread, waiting without letting safepoints through, holds
// up: the JVM hangs. While ObjectFree is off the flush only drops the dead
// entries under the map's lock, which no thread holds across a safepoint,
// and posts nothing. So the one switch, made while it is off, cannot hang,
// and no later call of the host's reaches the flush at all.
#ifndef QUARNEL_JVMTI_OBJECTS_FREE_EVENTS_H
#define QUARNEL_JVMTI_OBJECTS_FREE_EVENTS_H

#include <jvmti.h>

// Posted on the JVM's service thread, where no JNI call may be made.
void JNICALL onObjectFree(jvmtiEnv* jvmti, jlong tag);

// ObjectFree on in every tag map, the first time this is called; true when
// the first map has it on (at once, or from the first call).
bool enableObjectFrees();

#endif
