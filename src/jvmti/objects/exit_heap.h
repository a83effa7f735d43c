// The live-object table made exact at exit, and the JVM left with nothing to
// report freed.
//
// On JDK 17 two threads that flush the JVM's pending frees at once deadlock
// if a safepoint comes between them: the one that waits for the other does
// so without letting the safepoint through, and the other cannot come back
// from its batch of ObjectFree callbacks until the safepoint is over. The
// JVM's own flush at VM death is one of them; its service thread, posting
// the frees of a collection, the other. So before the JVM's exit begins the
// host collects the heap, sets no tag any more, removes every tag it set
// (a heap iteration that both posts the frees still pending and untags
// every live object), and waits until every tag it set on an allocation is
// accounted for: freed, or live when it was removed. The JVM then has no
// tagged object left, no collection can give the service thread a batch,
// and the flush at VM death finds nothing to wait for.
#ifndef QUARNEL_JVMTI_OBJECTS_EXIT_HEAP_H
#define QUARNEL_JVMTI_OBJECTS_EXIT_HEAP_H

#include <jni.h>

#include <string>

// With the heap tracked: collects (when collect is true), closes tagging,
// untags everything and waits for the frees still on their way. Returns
// what the histogram's counts may include beyond live objects, or "" when
// they are exact.
std::string settleHeapForExit(bool collect);

// Waits until no free is being delivered and none has come for a while.
void awaitQuietFrees();

#endif
