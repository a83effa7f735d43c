// The threads of a JVM the host is loaded into while it runs: every live
// Java thread is registered and announced to the agent as if it had just
// started, under the JNIEnv* the JVM gives it in its own callbacks.
//
// No JVMTI call gives another thread's JNIEnv*. HotSpot keeps it inside the
// thread's own JavaThread, whose address java.lang.Thread holds in its field
// `eetop`: the distance between the two is the same for every thread, and
// the attaching thread, which knows both of its own, measures it.
#ifndef QUARNEL_JVMTI_THREADS_THREAD_ADOPTION_H
#define QUARNEL_JVMTI_THREADS_THREAD_ADOPTION_H

#include <jvmti.h>

struct TAdoption {
    int adopted = 0;
    int withoutOsIdentity = 0;  // walked by handshake only
};

// Adopts every live platform thread but the caller; on the attaching thread,
// once the thread events are on.
TAdoption adoptLiveThreads(JNIEnv* env, jthread self);

// The env of a thread from its `eetop`, or null where the distance is not
// known (0) or the thread is not alive (eetop 0).
JNIEnv* envOfThread(jlong eetop, jlong distance);

// The distance from a thread's `eetop` to its env, as the caller's own
// pair gives it; 0 when the pair does not look like one (a JVM that keeps
// the env elsewhere).
jlong envDistance(JNIEnv* ownEnv, jlong ownEetop);

#endif
