// The threads the host has announced, by their real JNIEnv*: the key the
// agent uses, mapped to a global reference to the java.lang.Thread that the
// JVMTI thread calls take. No JVMTI call yields another thread's JNIEnv*, so
// a thread gets in here on a callback of its own (its ThreadStart, or
// VMInit for main), or, on a JVM the host was loaded into while it ran,
// by adoption (thread_adoption.h).
//
// A reference is borrowed for each JVMTI call and released after it, with
// no lock held across the call; a thread that ends while borrowed keeps its
// reference until the last borrower lets go.
#ifndef QUARNEL_JVMTI_THREADS_THREAD_TABLE_H
#define QUARNEL_JVMTI_THREADS_THREAD_TABLE_H

#include <jvmti.h>

#include <memory>
#include <string>
#include <vector>

#include "jvm/jvmpi.h"
#include "jvmti/stacks/stack_bottom.h"
#include "jvmti/threads/thread_cpu_times.h"

class TThreadEntry;
class TTickCell;

// What a thread's CPU ticks hold: no ticks (not started, or no timer for
// it), nothing owed (it has used no CPU worth a tick since its last sample),
// or samples owed to its latest tick's walk (owed_walk.h).
enum class ETickWalk { NoTicks, None, Pending };

// A borrowed reference: valid while this handle lives.
class TBorrowedThread {
public:
    TBorrowedThread() = default;
    explicit TBorrowedThread(std::shared_ptr<TThreadEntry> entry);
    jthread get() const;
    explicit operator bool() const { return m_Entry != nullptr; }

private:
    friend jint requestThreadSignalWalk(JNIEnv*, JVMPI_CallFrame*, jint);
    friend void closeSignals(JNIEnv*);
    friend bool usingCpu(const TBorrowedThread&, bool);
    friend ETickWalk threadTickWalk(const TBorrowedThread&);
    friend bool threadOnCpuNow(const TBorrowedThread&);
    friend jint takeThreadTickWalk(JNIEnv*, JVMPI_CallFrame*, jint);
    friend TTickCell* ownTickCell(JNIEnv*);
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

// The outermost frames of a thread deeper than its walks reach
// (stack_bottom.h), as last written: copied into `bottom`, this read counted
// among its uses; false when none was written or the env is unknown.
bool readStackBottom(JNIEnv* env, TStackBottom* bottom);
void writeStackBottom(JNIEnv* env, const TStackBottom& bottom);

// Registers a thread under its env with a new global reference to it. False
// (and nothing changed) when the env is already registered.
bool addThreadEntry(JNIEnv* env, jthread thread);

// Registers a thread that was running before the host was loaded into a
// live JVM, from another thread: with its OS identity as its own signal
// handler gave it, or, without one, a thread that is walked by handshake
// only. False when the env is known already, or when the thread ended while
// the adoption was open (threadEndFindsEntry).
struct TOsIdentity;
bool adoptThreadEntry(JNIEnv* env, jthread thread, const TOsIdentity* identity);

// While the adoption is open, a thread that ends with no entry is
// remembered, so that it is never adopted after its end.
void setAdoptionOpen(bool open);

// For a thread's end: whether it has an entry; if not and the adoption is
// open, it is remembered as ended, in the same step.
bool threadEndFindsEntry(JNIEnv* env);

bool hasThreadEntry(JNIEnv* env);

// The thread of an env, or an empty handle for an env the host does not know.
TBorrowedThread borrowThread(JNIEnv* env);

// Forgets the env; its reference goes when the last borrower lets go.
void removeThreadEntry(JNIEnv* env);

// Walks the thread's stack on request by the walk signal (requestSignalWalk), while
// the thread is known not to have begun ending (no closeSignals yet), and
// holds it there until the walk is in. The walker's count, or kNoSignalWalk,
// with nothing sent, for an unknown or ending thread.
jint requestThreadSignalWalk(JNIEnv* env, JVMPI_CallFrame* out, jint depth);

// Called by a thread as it begins to end, before anything of it goes:
// returns once no signal is being sent to it, and none is sent after.
void closeSignals(JNIEnv* env);

// Gives every thread, known now or registered later, a timer on its CPU
// time whose ticks walk its stack (cpu_ticks.h); the signal handler must be
// installed first. A thread whose timer cannot be made is walked on request.
void startThreadTicks();

// What a thread's CPU ticks hold (ETickWalk, above).
ETickWalk threadTickWalk(const TBorrowedThread& thread);

// Whether the thread is on a CPU at this moment (onCpuNow); false for an
// unknown or ending thread.
bool threadOnCpuNow(const TBorrowedThread& thread);

// The calling thread's own tick cell (it is the thread of `env`), or null
// when it has none, is not known, or has begun to end.
TTickCell* ownTickCell(JNIEnv* env);

// One sample owed by the thread's ticks: its latest tick's walk (taken
// from the cell when a new one is there), at most `depth` frames; the
// walker's count; kNoSignalWalk for an unknown or ending thread or one that
// owes no sample.
jint takeThreadTickWalk(JNIEnv* env, JVMPI_CallFrame* out, jint depth);

// Whether the thread is using a CPU: its CPU time has moved since the last
// call for it (since it was registered, the first time), and either it ran
// Java code for at least half of that time or the kernel has it running
// now (a thread in native code may be blocked in a system call that JVMTI
// calls runnable; one that ran a little may have gone back to a wait).
// False for an unknown or ending thread. Meant for one caller: each call
// moves the mark.
bool usingCpu(const TBorrowedThread& thread, bool inNative);

// Each thread's own CPU time in the profile (thread_cpu_times.h). The name
// is the one the agent is told at the thread's start; a thread is listed
// from then on.
void noteThreadName(JNIEnv* env, const std::string& name);

// Every live thread that has a name, in ascending order of its env, with
// its clock read now; then the ended ones, in the order they ended: the
// order of the sampling report's threads.
std::vector<TThreadCpuTime> threadCpuTimes();

// On the ending thread, as its end begins: its time, read from its own
// clock, moves from the live threads to the ended ones.
void endThreadCpuTime(JNIEnv* env);

// A fresh profile: every live thread's time counts from now, and the ended
// ones are forgotten, as the agent forgets them.
void restartThreadCpuTimes();

#endif
