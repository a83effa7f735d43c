// The OS identity of threads that were running before the host was loaded
// into a live JVM: no callback of theirs ever told it their OS thread or
// their JNIEnv*. Each thread of the process is sent the walk signal once; its handler
// notes the thread's id, its pthread and its JNIEnv* (none for a thread the
// JVM does not know), which the host then matches to the Java threads.
#ifndef QUARNEL_JVMTI_THREADS_THREAD_IDENTITY_H
#define QUARNEL_JVMTI_THREADS_THREAD_IDENTITY_H

#include <jni.h>
#include <pthread.h>
#include <signal.h>
#include <sys/types.h>

#include <vector>

struct TOsIdentity {
    JNIEnv* env = nullptr;
    pid_t tid = 0;
    pthread_t native{};
};

// Asks every other thread of the process who it is and waits, a bounded
// time, for the answers. The walk signal's handler must be the host's. Java
// threads only; one round per process.
std::vector<TOsIdentity> identifyRunningThreads();

// Called by the walk signal's handler: notes the calling thread while a round is
// on. Async-signal-safe.
void noteThreadIdentity(const siginfo_t* info);

// The CPU clock of another thread of this process, from its id alone (the
// kernel's encoding, as glibc's pthread_getcpuclockid makes it), so no
// pthread that may be gone is read.
clockid_t cpuClockOfThread(pid_t tid);

#endif
