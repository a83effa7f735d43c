// The threads the host has announced, by their real JNIEnv*: the key the
// agent uses, mapped to a global reference to the java.lang.Thread that the
// JVMTI thread calls take. No JVMTI call yields another thread's JNIEnv*, so
// a thread gets in here only on a callback of its own (its ThreadStart, or
// VMInit for main).
//
// A reference is borrowed for each JVMTI call and released after it, with
// no lock held across the call; a thread that ends while borrowed keeps its
// reference until the last borrower lets go.
#ifndef QUARNEL_JVMTI_THREAD_TABLE_H
#define QUARNEL_JVMTI_THREAD_TABLE_H

#include <jvmti.h>
#include <pthread.h>

#include <memory>

class TThreadEntry;

// A borrowed reference: valid while this handle lives.
class TBorrowedThread {
public:
    TBorrowedThread() = default;
    explicit TBorrowedThread(std::shared_ptr<TThreadEntry> entry);
    jthread get() const;
    explicit operator bool() const { return m_Entry != nullptr; }

private:
    friend bool signalWhileAlive(JNIEnv*, void (*)(pthread_t, void*), void*);
    friend void closeSignals(JNIEnv*);
    friend bool usingCpu(JNIEnv*, bool);
    std::shared_ptr<TThreadEntry> m_Entry;
};

// What the host knows of a thread's outermost Java frame, which a whole
// walk of its stack ends in (outermost_frame.h).
enum class TOutermostKnowledge { kNone, kGuessed, kLearnt, kAmbiguous };
struct TOutermostFrame {
    TOutermostKnowledge knowledge = TOutermostKnowledge::kNone;
    jmethodID method = nullptr;
};

// The thread's outermost frame as last noted; nothing for an unknown env.
TOutermostFrame knownOutermostFrame(JNIEnv* env);
void noteOutermostFrame(JNIEnv* env, TOutermostFrame outermost);

// Registers a thread under its env with a new global reference to it. False
// (and nothing changed) when the env is already registered.
bool addThreadEntry(JNIEnv* env, jthread thread);

bool hasThreadEntry(JNIEnv* env);

// The thread of an env, or an empty handle for an env the host does not know.
TBorrowedThread borrowThread(JNIEnv* env);

// Forgets the env; its reference goes when the last borrower lets go.
void removeThreadEntry(JNIEnv* env);

// Calls `send` with the thread's pthread and `context` while the thread is known not to
// have begun ending (no closeSignals yet), and holds it there until `send`
// returns. False, and nothing sent, for an unknown or ending thread.
bool signalWhileAlive(JNIEnv* env, void (*send)(pthread_t, void*), void* context);

// Called by a thread as it begins to end, before anything of it goes:
// returns once no signal is being sent to it, and none is sent after.
void closeSignals(JNIEnv* env);

// Whether the thread is using a CPU: its CPU time has moved since the last
// call for it (since it was registered, the first time), and either it ran
// Java code for at least half of that time or the kernel has it running
// now (a thread in native code may be blocked in a system call that JVMTI
// calls runnable; one that ran a little may have gone back to a wait).
// False for an unknown or ending thread. Meant for one caller: each call
// moves the mark.
bool usingCpu(JNIEnv* env, bool inNative);

#endif
