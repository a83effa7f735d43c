// Walks of a thread whose CPU tick came while it ran one of the host's own
// callbacks: the JVM's walker cannot walk a thread in the VM there ("not
// walkable, not in Java"), and with every allocation tracked that is where
// request threads spend much of their CPU. The tick leaves the walk to the
// callback's end, when the thread takes its own stack (GetStackTrace, which
// the callbacks may call) into its cell as the tick's walk: the CPU goes to
// the Java frame that allocated or loaded, and nothing is lost or asked of
// a handshake.
#ifndef QUARNEL_JVMTI_STACKS_CALLBACK_WALKS_H
#define QUARNEL_JVMTI_STACKS_CALLBACK_WALKS_H

#include <jni.h>

class TTickCell;

// Marks the span of one callback on the calling thread (whose env is
// `env`); a tick's walk left to its end is taken by the destructor.
class THostCallbackScope {
public:
    explicit THostCallbackScope(JNIEnv* env);
    ~THostCallbackScope();
    THostCallbackScope(const THostCallbackScope&) = delete;
    THostCallbackScope& operator=(const THostCallbackScope&) = delete;

private:
    TTickCell* m_Cell;
};

// Called by a thread as it begins to end, before its ticks go: its callbacks
// mark nothing from then on.
void forgetOwnTickCell();

#endif
