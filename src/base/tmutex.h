// TMutex, the agent's non-recursive process-local lock, and CLocker, the
// scoped lock through which every lock of the agent is taken.
#ifndef QUARNEL_BASE_TMUTEX_H
#define QUARNEL_BASE_TMUTEX_H

#include <pthread.h>

#include "base/thread_annotations.h"

class QUARNEL_CAPABILITY("mutex") TMutex {
public:
    // Adaptive: a thread that finds the lock taken spins a little before it
    // sleeps. Every agent lock is held briefly, and allocating threads meet
    // on g_CSInstances hundreds of thousands of times a second; sleeping and
    // waking each time costs more than the wait.
    TMutex() {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
        pthread_mutex_init(&m_Mutex, &attributes);
        pthread_mutexattr_destroy(&attributes);
    }
    ~TMutex() { pthread_mutex_destroy(&m_Mutex); }
    TMutex(const TMutex&) = delete;
    TMutex& operator=(const TMutex&) = delete;

    // Always true: the result of the underlying call is not looked at.
    bool Lock() QUARNEL_ACQUIRE() {
        pthread_mutex_lock(&m_Mutex);
        return true;
    }
    void Unlock() QUARNEL_RELEASE() { pthread_mutex_unlock(&m_Mutex); }

    // For a lock that several threads take for every object they allocate:
    // tries it for about 3 µs before sleeping. The adaptive spin is shorter
    // than a queue of such waiters, and a waiter that sleeps costs the holder
    // a futex wake at its unlock and itself a wake-up, each longer than the
    // wait. Spun for 40 µs, waiters burnt more CPU than the sleeps had.
    bool LockSpinning() QUARNEL_ACQUIRE() QUARNEL_NO_THREAD_SAFETY_ANALYSIS {
        for (int tries = 0; tries < kSpinTries; ++tries) {
            if (pthread_mutex_trylock(&m_Mutex) == 0) return true;
            for (int pause = 0; pause < kPausesPerTry; ++pause) relaxCpu();
        }
        return Lock();
    }

private:
    static constexpr int kSpinTries = 32;
    static constexpr int kPausesPerTry = 4;

    static void relaxCpu() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }

    pthread_mutex_t m_Mutex;
};

template <class TLock>
class QUARNEL_SCOPED_CAPABILITY CLocker {
public:
    explicit CLocker(TLock& lock) QUARNEL_ACQUIRE(lock) : m_Lock(lock) { m_Lock.Lock(); }
    // Taken by LockSpinning.
    struct TSpinFirst {};
    CLocker(TLock& lock, TSpinFirst) QUARNEL_ACQUIRE(lock) : m_Lock(lock) { m_Lock.LockSpinning(); }
    ~CLocker() QUARNEL_RELEASE() { m_Lock.Unlock(); }
    CLocker(const CLocker&) = delete;
    CLocker& operator=(const CLocker&) = delete;

private:
    TLock& m_Lock;
};

#endif
