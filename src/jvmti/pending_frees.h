// The JVM reports the objects a collection found dead some time after the
// collection (JDK 17: from 0.4 s to about 2 s later; JDK 25: about 1.3 s),
// from its own service thread. Switching ObjectFree on, even when it is on
// already, makes the JVM post every pending report before the call returns
// and wait for a batch its service thread is posting (measured on JDK 17
// and 25: every free of a full collection arrives within the call).
//
// A host thread does that after every collection, so the live-object table
// drops the dead records at once instead of holding them for seconds; the
// heap reports and RunGC do it too, so that what they read is settled.
#ifndef QUARNEL_JVMTI_PENDING_FREES_H
#define QUARNEL_JVMTI_PENDING_FREES_H

#include <jvmti.h>

// Delivers the OBJECT_FREE events the JVM holds back. Called with no agent
// lock held: the frees' handler takes the live-object table's lock.
void flushPendingFrees();

// At VMInit, when the agent wants frees: the thread that flushes after
// every collection. Started with the agent's own threads.
void startFreeFlusher();

// The JVM is stopped: only raw monitors may be used here.
void JNICALL onGarbageCollectionFinish(jvmtiEnv*);

#endif
