#include "jvmti/threads/thread_identity.h"

#include <dirent.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>

#include "jvmti/host_state.h"
#include "jvmti/monotonic_clock.h"
#include "jvmti/stacks/walk_signal.h"
#include "jvmti/threads/os_thread_state.h"

namespace {
// Enough for the largest servers; threads beyond it are left to their own
// callbacks (adoptRunningThread).
constexpr size_t kMostThreads = 32768;
constexpr int64_t kAnswerTimeoutNs = 2'000'000'000;
constexpr int64_t kPollNs = 1'000'000;
// A signal of ours carries this value, so that no other walk signal a thread
// gets while the round is on is taken for an answer.
constexpr int kIdentityMark = 0x51454c54;

struct TAnswer {
    std::atomic<bool> filled{false};
    TOsIdentity identity;
};

struct TRound {
    std::atomic<bool> on{false};
    std::atomic<size_t> answered{0};
    TAnswer answers[kMostThreads];
};

// Never freed: a late handler may still write into it.
std::atomic<TRound*> g_Round{nullptr};

std::vector<pid_t> otherThreadIds() {
    std::vector<pid_t> ids;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return ids;
    pid_t self = currentOsThreadId();
    while (dirent* entry = readdir(tasks)) {
        pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (tid > 0 && tid != self) ids.push_back(tid);
    }
    closedir(tasks);
    return ids;
}

bool sendIdentityRequest(pid_t tid) {
    siginfo_t info{};
    info.si_signo = walkSignal();
    info.si_code = SI_QUEUE;
    info.si_pid = getpid();
    info.si_uid = getuid();
    info.si_value.sival_int = kIdentityMark;
    return syscall(SYS_rt_tgsigqueueinfo, getpid(), tid, walkSignal(), &info) == 0;
}

void awaitAnswers(TRound& round, size_t sent) {
    int64_t deadline = monotonicNs() + kAnswerTimeoutNs;
    while (round.answered.load(std::memory_order_acquire) < sent && monotonicNs() < deadline) {
        timespec pause{0, kPollNs};
        nanosleep(&pause, nullptr);
    }
}
}  // namespace

void noteThreadIdentity(const siginfo_t* info) {
    if (info->si_code != SI_QUEUE || info->si_value.sival_int != kIdentityMark) return;
    TRound* round = g_Round.load(std::memory_order_acquire);
    if (!round || !round->on.load(std::memory_order_acquire)) return;
    // Each answer takes the next slot; the count is what the waiter reads.
    size_t slot = round->answered.fetch_add(1, std::memory_order_acq_rel);
    if (slot >= kMostThreads) return;
    TAnswer& answer = round->answers[slot];
    answer.identity.tid = currentOsThreadId();
    answer.identity.native = pthread_self();
    // The JVM's GetEnv reads the thread's own thread-local: no lock, no
    // allocation, so it may be called here.
    void* env = nullptr;
    if (g_RealVm && g_RealVm->GetEnv(&env, JNI_VERSION_1_2) == JNI_OK)
        answer.identity.env = static_cast<JNIEnv*>(env);
    answer.filled.store(true, std::memory_order_release);
}

std::vector<TOsIdentity> identifyRunningThreads() {
    std::vector<TOsIdentity> identities;
    TRound* fresh = new TRound();
    TRound* unset = nullptr;
    if (!g_Round.compare_exchange_strong(unset, fresh)) {
        delete fresh;
        return identities;
    }
    fresh->on.store(true, std::memory_order_release);
    size_t sent = 0;
    for (pid_t tid : otherThreadIds()) sent += sendIdentityRequest(tid) ? 1 : 0;
    awaitAnswers(*fresh, sent);
    fresh->on.store(false, std::memory_order_release);
    size_t answered = std::min(fresh->answered.load(std::memory_order_acquire), kMostThreads);
    for (size_t i = 0; i < answered; ++i) {
        const TAnswer& answer = fresh->answers[i];
        if (answer.filled.load(std::memory_order_acquire) && answer.identity.env)
            identities.push_back(answer.identity);
    }
    return identities;
}

clockid_t cpuClockOfThread(pid_t tid) {
    // CPUCLOCK_SCHED with the per-thread bit, over the complemented id.
    // In unsigned arithmetic: the complement is negative, and shifting a
    // negative int is undefined.
    constexpr unsigned kSchedPerThread = 2 | 4;
    unsigned bits = (~static_cast<unsigned>(tid) << 3) | kSchedPerThread;
    return static_cast<clockid_t>(bits);
}
