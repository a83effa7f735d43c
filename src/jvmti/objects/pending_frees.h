// The JVM reports the objects a collection found dead some time after the
// collection (JDK 17: from 0.4 s to about 2 s later; JDK 25: about 1.3 s),
// from its service thread. A heap walk first takes every report still
// pending and posts it on the walking thread, so a walk that starts from one
// object and follows nothing brings them in at once. The heap reports and
// RunGC do that first, so that what they read is settled.
//
// Switching ObjectFree flushes too, but on JDK 17 a thread doing that
// while the service thread posts waits for it without letting a safepoint
// through, while the service thread waits for the safepoint: the JVM hangs
// (so the host switches it once, free_events.h). A heap walk takes no part
// in that hand-over. On JDK 17 a walk
// from one object still ends with a pass over the whole heap (to clear the
// marks it made), so it is made only when a collection has finished since
// the last one, and not after every collection.
#ifndef QUARNEL_JVMTI_OBJECTS_PENDING_FREES_H
#define QUARNEL_JVMTI_OBJECTS_PENDING_FREES_H

#include <jvmti.h>

#include <cstdint>
#include <functional>

// At VMInit, and at each start of a profile, when the agent wants frees and
// this was not done yet: the walk's starting object, and the collection
// count switched on.
void preparePendingFrees(JNIEnv* env);

// Delivers the frees the JVM holds back, when a collection has finished
// since the last call, then waits for the batch the service thread may have
// taken before the walk: for its first free, then until none has come for
// a while. Called with no
// agent lock held: the frees' handler takes the live-object table's lock.
void settlePendingFrees();

// Around the delivery of every OBJECT_FREE, on whichever thread posts it:
// counts the callbacks under way and, when one ends, the frees delivered.
class TFreeDelivery {
public:
    explicit TFreeDelivery(jlong tag);
    ~TFreeDelivery();
    TFreeDelivery(const TFreeDelivery&) = delete;
    TFreeDelivery& operator=(const TFreeDelivery&) = delete;

private:
    bool m_OfAllocation;
};

// Frees delivered so far, in all and of allocation tags.
uint64_t freesDelivered();
uint64_t allocationFreesDelivered();

// True while some thread is inside a free's callback.
bool freesUnderWay();

// Waits until done() holds with no free under way (never, for an empty
// done), or until no free has come or been under way for quietNs, or for
// limitNs in all.
void awaitFrees(int64_t quietNs, int64_t limitNs, const std::function<bool()>& done = {});

// The JVM is stopped: only raw monitors and atomics may be used here.
void JNICALL onGarbageCollectionFinish(jvmtiEnv*);

#endif
