// The request's state is one atomic word: a sequence number and a phase.
// Every transition is a compare-and-swap on the whole word, so a handler
// woken by the signal of an earlier, withdrawn request cannot claim a later
// one: its sequence number no longer matches.
#include "jvmti/stacks/signal_request.h"

#include <errno.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "jvmti/host_warning.h"
#include "jvmti/monotonic_clock.h"
#include "jvmti/stacks/cpu_ticks.h"
#include "jvmti/stacks/walk_signal.h"
#include "jvmti/threads/thread_identity.h"

namespace {
enum TPhase : uint64_t { kIdle = 0, kPosted = 1, kClaimed = 2, kDone = 3 };

constexpr uint64_t kPhaseBits = 2;
constexpr uint64_t kPhaseMask = (1u << kPhaseBits) - 1;

// A running thread answers within microseconds; on a busy machine it may
// wait for a core. A claimed walk is bounded by the walker itself.
constexpr int64_t kAnswerTimeoutNs = 20'000'000;
constexpr int64_t kClaimedTimeoutNs = 1'000'000'000;
// A running target answers within this much; past it the sampler sleeps.
constexpr int64_t kSpinNs = 30'000;

struct TSignalRequest {
    std::atomic<uint64_t> state{kIdle};
    std::atomic<pthread_t> target{};
    std::atomic<JNIEnv*> env{nullptr};
    std::atomic<jint> depth{0};
    std::atomic<jint> count{0};
    std::atomic<uintptr_t> stackLow{0}, stackHigh{0};
    // Bumped by the handler after each answer; the sampler sleeps on it,
    // and says so, so that an answer given while it spins needs no wake-up.
    std::atomic<uint32_t> answers{0};
    std::atomic<bool> sleeping{false};
    JVMPI_CallFrame frames[kSignalRequestFrames];
};

TSignalRequest g_Request;
std::atomic<TSignalWalker> g_Walker{nullptr};
std::atomic<bool> g_GivenUp{false};
uint64_t g_Sequence = 0;  // the requesting thread's alone

uint64_t word(uint64_t sequence, TPhase phase) {
    return (sequence << kPhaseBits) | phase;
}

TPhase phaseOf(uint64_t state) {
    return static_cast<TPhase>(state & kPhaseMask);
}

void serveRequest(void* ucontext) {
    uint64_t posted = g_Request.state.load(std::memory_order_acquire);
    if (phaseOf(posted) != kPosted) return;
    if (!pthread_equal(g_Request.target.load(std::memory_order_relaxed), pthread_self())) return;
    uint64_t claimed = (posted & ~kPhaseMask) | kClaimed;
    if (!g_Request.state.compare_exchange_strong(posted, claimed, std::memory_order_acq_rel)) return;
    JVMPI_CallTrace trace{g_Request.env.load(std::memory_order_relaxed), 0, g_Request.frames};
    TStackBounds stack{g_Request.stackLow.load(std::memory_order_relaxed),
                       g_Request.stackHigh.load(std::memory_order_relaxed)};
    g_Walker.load(std::memory_order_relaxed)(&trace, g_Request.depth.load(std::memory_order_relaxed), ucontext,
                                             stack);
    g_Request.count.store(trace.num_frames, std::memory_order_relaxed);
    g_Request.state.store((posted & ~kPhaseMask) | kDone, std::memory_order_release);
    g_Request.answers.fetch_add(1, std::memory_order_seq_cst);
    if (g_Request.sleeping.load(std::memory_order_seq_cst))
        syscall(SYS_futex, &g_Request.answers, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void onWalkSignal(int, siginfo_t* info, void* ucontext) {
    int savedErrno = errno;
    TSignalWalker walker = g_Walker.load(std::memory_order_acquire);
    // Without a walker the handler is there for the identities only.
    if (info->si_code == SI_QUEUE)
        noteThreadIdentity(info);
    else if (walker && isTick(info)) {
        serveTick(info, ucontext, walker);
        // A request posted while this tick was on its way is served now;
        // its own signal then finds it done.
        serveRequest(ucontext);
    } else if (walker) {
        serveRequest(ucontext);
    }
    errno = savedErrno;
}
}  // namespace

// Ours already, or installed now over the default action.
bool installSignalHandler() {
    int signal = walkSignal();
    struct sigaction existing {};
    if (signal == 0 || sigaction(signal, nullptr, &existing) != 0) return false;
    bool ours = (existing.sa_flags & SA_SIGINFO) && existing.sa_sigaction == onWalkSignal;
    if (ours) return true;
    if (existing.sa_handler != SIG_DFL && existing.sa_handler != SIG_IGN) return false;
    struct sigaction action {};
    action.sa_sigaction = onWalkSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    return sigaction(signal, &action, nullptr) == 0;
}

namespace {

// Waits until the request leaves `from`, or the deadline passes; the state
// last seen. A short spin catches a running target's quick answer; then the
// sampler sleeps until the handler wakes it, so a target that waits for a
// core costs the sampler no CPU.
//
// Lost wake-ups: the sampler says it sleeps before it reads `answers` and
// the state, and the handler bumps `answers` before it reads `sleeping`
// (all sequentially consistent): either the handler sees the sampler
// asleep and wakes it, or the sampler sees the new count or state.
uint64_t awaitPhaseChange(uint64_t from, int64_t timeoutNs) {
    int64_t start = monotonicNs();
    for (unsigned spins = 1;; ++spins) {
        uint64_t state = g_Request.state.load(std::memory_order_acquire);
        if (state != from) return state;
        if (spins % 64 == 0 && monotonicNs() - start > kSpinNs) break;
    }
    int64_t deadline = start + timeoutNs;
    g_Request.sleeping.store(true, std::memory_order_seq_cst);
    uint64_t state = from;
    for (;;) {
        uint32_t answers = g_Request.answers.load(std::memory_order_seq_cst);
        state = g_Request.state.load(std::memory_order_seq_cst);
        int64_t left = deadline - monotonicNs();
        if (state != from || left <= 0) break;
        timespec wait{static_cast<time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
        // Returns at once if an answer came since `answers` was read.
        syscall(SYS_futex, &g_Request.answers, FUTEX_WAIT_PRIVATE, answers, &wait, nullptr, 0);
    }
    g_Request.sleeping.store(false, std::memory_order_relaxed);
    return state;
}

// After the deadline: withdraws a request nobody claimed, or waits for the
// claimed walk to end. False when the request is still not done.
bool settleLateRequest(uint64_t posted, uint64_t seen) {
    if (seen == posted && g_Request.state.compare_exchange_strong(seen, word(g_Sequence, kIdle)))
        return false;
    uint64_t claimed = (posted & ~kPhaseMask) | kClaimed;
    if (seen == claimed) seen = awaitPhaseChange(claimed, kClaimedTimeoutNs);
    if (phaseOf(seen) == kDone) return true;
    g_GivenUp.store(true, std::memory_order_release);  // the late handler keeps the buffer
    return false;
}
}  // namespace

bool installSignalWalker(TSignalWalker walker) {
    if (!walker || g_GivenUp.load(std::memory_order_acquire)) return false;
    if (!installSignalHandler()) return false;
    g_Walker.store(walker, std::memory_order_release);
    return true;
}


namespace {
// Every so many asks, the handler is looked at: code that takes the signal
// later, without looking, would silently end every walk.
constexpr uint32_t kHandlerCheckEvery = 4096;
std::atomic<uint32_t> g_Asks{0};

bool handlerStillOurs() {
    struct sigaction existing {};
    if (sigaction(walkSignal(), nullptr, &existing) != 0) return true;
    return (existing.sa_flags & SA_SIGINFO) && existing.sa_sigaction == onWalkSignal;
}
}  // namespace

bool signalWalksAvailable() {
    if (!g_Walker.load(std::memory_order_acquire) || g_GivenUp.load(std::memory_order_acquire)) return false;
    if (g_Asks.fetch_add(1, std::memory_order_relaxed) % kHandlerCheckEvery != 0 || handlerStillOurs())
        return true;
    hostWarning("signal %d was taken by other code: stacks are walked by handshake from now on", walkSignal());
    g_GivenUp.store(true, std::memory_order_release);
    return false;
}

jint requestSignalWalk(pthread_t target, JNIEnv* env, JVMPI_CallFrame* out, jint depth,
                       const TStackBounds& stack) {
    if (!signalWalksAvailable() || depth <= 0) return kNoSignalWalk;
    depth = std::min(depth, kSignalRequestFrames);
    uint64_t posted = word(++g_Sequence, kPosted);
    g_Request.target.store(target, std::memory_order_relaxed);
    g_Request.env.store(env, std::memory_order_relaxed);
    g_Request.depth.store(depth, std::memory_order_relaxed);
    g_Request.count.store(0, std::memory_order_relaxed);
    g_Request.stackLow.store(stack.low, std::memory_order_relaxed);
    g_Request.stackHigh.store(stack.high, std::memory_order_relaxed);
    g_Request.state.store(posted, std::memory_order_release);
    if (pthread_kill(target, walkSignal()) != 0) {
        g_Request.state.store(word(g_Sequence, kIdle), std::memory_order_release);
        return kNoSignalWalk;
    }
    uint64_t seen = awaitPhaseChange(posted, kAnswerTimeoutNs);
    if (phaseOf(seen) != kDone && !settleLateRequest(posted, seen)) return kNoSignalWalk;
    jint count = std::min(g_Request.count.load(std::memory_order_relaxed), depth);
    if (count > 0) std::copy(g_Request.frames, g_Request.frames + count, out);
    return count;
}
