// The table's lock is a leaf: held for one map operation only. Entries are
// shared pointers, moved out of the map before the lock is released, so an
// entry's destructor (a JNI call) never runs under the lock.
#include "jvmti/threads/thread_table.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/tmutex.h"
#include "jvmti/host_state.h"
#include "jvmti/monotonic_clock.h"
#include "jvmti/stacks/cpu_ticks.h"
#include "jvmti/stacks/owed_walk.h"
#include "jvmti/stacks/signal_request.h"
#include "jvmti/stacks/stack_bounds.h"
#include "jvmti/threads/os_thread_state.h"
#include "jvmti/threads/thread_cpu_times.h"
#include "jvmti/threads/thread_identity.h"
#include "jvmti/threads/thread_status.h"

namespace {
clockid_t ownCpuClock() {
    clockid_t clock{};
    return pthread_getcpuclockid(pthread_self(), &clock) == 0 ? clock : CLOCK_THREAD_CPUTIME_ID;
}
}  // namespace

class TThreadEntry {
public:
    // The calling thread itself.
    explicit TThreadEntry(jthread reference)
        : TThreadEntry(reference, pthread_self(), ownCpuClock(), currentOsThreadId()) {}
    TThreadEntry(jthread reference, pthread_t native, clockid_t clock, pid_t osThread)
        : m_Reference(reference), m_Native(native), m_CpuClock(clock), m_OsThread(osThread),
          m_Stack(osThread != 0 ? stackBoundsOf(native) : TStackBounds{}) {
        m_LastCpuNanos = cpuClockNanos(m_CpuClock);
        m_LastLookNanos = monotonicNs();
        m_CpuBaseNanos = m_LastCpuNanos;
    }
    ~TThreadEntry() {
        // Past VMDeath a JNI call may never return; the reference is left.
        if (g_HostDead.load(std::memory_order_acquire)) return;
        if (JNIEnv* env = hostCurrentEnv()) env->DeleteGlobalRef(m_Reference);
    }
    TThreadEntry(const TThreadEntry&) = delete;
    TThreadEntry& operator=(const TThreadEntry&) = delete;

    jthread reference() const { return m_Reference; }
    pthread_t native() const { return m_Native; }

    clockid_t cpuClock() const { return m_CpuClock; }
    pid_t osThread() const { return m_OsThread; }
    const TStackBounds& stack() const { return m_Stack; }

    // Cleared, under the table's signal lock, when the thread begins to end.
    bool m_Signalable = true;
    TOutermostFrame m_Outermost;  // under the table's lock
    // Made when a walk of the thread is first too deep for a trace; under the table's lock.
    std::unique_ptr<TStackBottom> m_Bottom;
    // The CPU time seen at the last look, under the signal lock.
    jlong m_LastCpuNanos = -1;
    int64_t m_LastLookNanos = 0;
    // The thread's CPU ticks once they are on, and the samples they owe,
    // under the signal lock.
    TTickCell* m_Ticks = nullptr;
    TOwedWalk m_Owed;
    // Under the table's CPU-time lock: the name the agent was told (an
    // entry is listed only once it has one), the clock's reading its time
    // counts from, and whether its end has been taken.
    std::string m_Name;
    bool m_Named = false;
    int64_t m_CpuBaseNanos = -1;
    bool m_CpuEnded = false;

private:
    const jthread m_Reference;
    const pthread_t m_Native;
    const clockid_t m_CpuClock;
    const pid_t m_OsThread;
    const TStackBounds m_Stack;
};

namespace {
// About 50 bytes each: a program that starts a hundred thousand threads
// keeps some megabytes for their times.
constexpr size_t kMaxEndedCpuTimes = 100000;

struct TThreadTable {
    TMutex lock;
    // Held across a signal's whole hand-off, and by a thread that begins to
    // end: no signal is sent to a thread once its ending has begun.
    TMutex signalLock;
    // Looked up for every thread on every sampler cycle: hashed, not a tree.
    std::unordered_map<JNIEnv*, std::shared_ptr<TThreadEntry>> entries QUARNEL_GUARDED_BY(lock);
    std::atomic<bool> ticksOn{false};
    // While threads are adopted: the envs of threads that ended with no entry.
    bool adopting QUARNEL_GUARDED_BY(lock) = false;
    std::unordered_set<JNIEnv*> endedUnknown QUARNEL_GUARDED_BY(lock);
    // A leaf: the entries' CPU-time fields and the ended threads' times, so
    // that a listing sees each thread once, live or ended.
    TMutex cpuLock;
    TEndedCpuTimes ended QUARNEL_GUARDED_BY(cpuLock){kMaxEndedCpuTimes};
};

TThreadTable& table() {
    static TThreadTable* const threads = new TThreadTable();
    return *threads;
}

// Once for a thread, whoever comes first: the thread registering itself, or
// the start of ticks going through the table.
void armTicks(JNIEnv* env, TThreadEntry& entry) {
    CLocker<TMutex> signalLock(table().signalLock);
    if (!entry.m_Signalable || entry.m_Ticks) return;
    entry.m_Ticks = armCpuTicks(entry.osThread(), entry.native(), entry.cpuClock(), env);
}

// Puts the entry in the table, unless its env is there already or, for an
// adopted thread, ended while the adoption was open; then arms its ticks.
// An entry not put in dies with its caller's handle.
bool insertEntry(JNIEnv* env, const std::shared_ptr<TThreadEntry>& entry, bool adopted) {
    bool added = false;
    {
        CLocker<TMutex> lock(table().lock);
        if (!adopted || !table().endedUnknown.count(env)) added = table().entries.emplace(env, entry).second;
    }
    if (added && table().ticksOn.load(std::memory_order_seq_cst)) armTicks(env, *entry);
    return added;
}
}  // namespace

TBorrowedThread::TBorrowedThread(std::shared_ptr<TThreadEntry> entry) : m_Entry(std::move(entry)) {}

jthread TBorrowedThread::get() const {
    return m_Entry ? m_Entry->reference() : nullptr;
}

bool addThreadEntry(JNIEnv* env, jthread thread) {
    if (!env || !thread || hasThreadEntry(env)) return false;
    auto reference = static_cast<jthread>(env->NewGlobalRef(thread));
    if (!reference) return false;
    // A thread registers only itself, so this is its own pthread.
    // A lost race cannot happen (see above); the test keeps the table
    // right even so.
    return insertEntry(env, std::make_shared<TThreadEntry>(reference), false);
}

bool adoptThreadEntry(JNIEnv* env, jthread thread, const TOsIdentity* identity) {
    JNIEnv* own = hostCurrentEnv();
    if (!env || !thread || !own) return false;
    auto reference = static_cast<jthread>(own->NewGlobalRef(thread));
    if (!reference) return false;
    auto entry = identity ? std::make_shared<TThreadEntry>(reference, identity->native,
                                                           cpuClockOfThread(identity->tid), identity->tid)
                          : std::make_shared<TThreadEntry>(reference, pthread_t{}, clockid_t{-1}, 0);
    // Without an OS identity no signal can reach it.
    if (!identity) entry->m_Signalable = false;
    return insertEntry(env, entry, true);
}

void setAdoptionOpen(bool open) {
    CLocker<TMutex> lock(table().lock);
    table().adopting = open;
    if (!open) table().endedUnknown.clear();
}

bool threadEndFindsEntry(JNIEnv* env) {
    CLocker<TMutex> lock(table().lock);
    if (table().entries.count(env)) return true;
    if (table().adopting) table().endedUnknown.insert(env);
    return false;
}

bool hasThreadEntry(JNIEnv* env) {
    CLocker<TMutex> lock(table().lock);
    return table().entries.count(env) != 0;
}

TOutermostFrame knownOutermostFrame(JNIEnv* env) {
    CLocker<TMutex> lock(table().lock);
    auto found = table().entries.find(env);
    return found == table().entries.end() ? TOutermostFrame{} : found->second->m_Outermost;
}

void noteOutermostFrame(JNIEnv* env, TOutermostFrame outermost) {
    CLocker<TMutex> lock(table().lock);
    auto found = table().entries.find(env);
    if (found != table().entries.end()) found->second->m_Outermost = outermost;
}

bool readStackBottom(JNIEnv* env, TStackBottom* bottom) {
    CLocker<TMutex> lock(table().lock);
    auto found = table().entries.find(env);
    if (found == table().entries.end() || !found->second->m_Bottom) return false;
    TStackBottom& noted = *found->second->m_Bottom;
    ++noted.uses;
    *bottom = noted;
    return true;
}

void writeStackBottom(JNIEnv* env, const TStackBottom& bottom) {
    CLocker<TMutex> lock(table().lock);
    auto found = table().entries.find(env);
    if (found == table().entries.end()) return;
    TThreadEntry& entry = *found->second;
    // Once for the thread: a small block, made under the leaf lock.
    if (!entry.m_Bottom) entry.m_Bottom = std::make_unique<TStackBottom>();
    *entry.m_Bottom = bottom;
}

TBorrowedThread borrowThread(JNIEnv* env) {
    std::shared_ptr<TThreadEntry> entry;
    {
        CLocker<TMutex> lock(table().lock);
        auto found = table().entries.find(env);
        if (found != table().entries.end()) entry = found->second;
    }
    return TBorrowedThread(std::move(entry));
}

void removeThreadEntry(JNIEnv* env) {
    std::shared_ptr<TThreadEntry> entry;
    {
        CLocker<TMutex> lock(table().lock);
        auto found = table().entries.find(env);
        if (found == table().entries.end()) return;
        entry = std::move(found->second);
        table().entries.erase(found);
    }
}

// Borrowed before the lock is taken, so that it is given back after the
// lock is released: the last borrower's release deletes a JNI reference.
jint requestThreadSignalWalk(JNIEnv* env, JVMPI_CallFrame* out, jint depth) {
    TBorrowedThread thread = borrowThread(env);
    CLocker<TMutex> signalLock(table().signalLock);
    if (!thread || !thread.m_Entry->m_Signalable) return kNoSignalWalk;
    return requestSignalWalk(thread.m_Entry->native(), env, out, depth, thread.m_Entry->stack());
}

void closeSignals(JNIEnv* env) {
    TBorrowedThread thread = borrowThread(env);
    CLocker<TMutex> signalLock(table().signalLock);
    if (!thread) return;
    thread.m_Entry->m_Signalable = false;
    disarmCpuTicks(thread.m_Entry->m_Ticks);
    thread.m_Entry->m_Ticks = nullptr;
}

// A thread that registers while this runs is either seen here or sees
// ticks on (both flag and table are read after being written).
void startThreadTicks() {
    table().ticksOn.store(true, std::memory_order_seq_cst);
    std::vector<std::pair<JNIEnv*, std::shared_ptr<TThreadEntry>>> entries;
    {
        CLocker<TMutex> lock(table().lock);
        entries.assign(table().entries.begin(), table().entries.end());
    }
    for (auto& [env, entry] : entries) armTicks(env, *entry);
}

bool threadOnCpuNow(const TBorrowedThread& thread) {
    CLocker<TMutex> signalLock(table().signalLock);
    return thread && thread.m_Entry->m_Signalable && onCpuNow(thread.m_Entry->cpuClock());
}

ETickWalk threadTickWalk(const TBorrowedThread& thread) {
    CLocker<TMutex> signalLock(table().signalLock);
    if (!thread || !thread.m_Entry->m_Ticks) return ETickWalk::NoTicks;
    const TThreadEntry& entry = *thread.m_Entry;
    bool owed = entry.m_Owed.owes() || owedMilliseconds(entry.m_Ticks) > 0;
    return owed ? ETickWalk::Pending : ETickWalk::None;
}

namespace {
// The sampler's buffer for a tick's walk on its way into the owed walk.
JVMPI_CallFrame* tickScratch() {
    static thread_local std::vector<JVMPI_CallFrame> frames(kTickFrames);
    return frames.data();
}
}  // namespace

TTickCell* ownTickCell(JNIEnv* env) {
    TBorrowedThread thread = borrowThread(env);
    CLocker<TMutex> signalLock(table().signalLock);
    if (!thread || !thread.m_Entry->m_Signalable) return nullptr;
    if (!pthread_equal(thread.m_Entry->native(), pthread_self())) return nullptr;
    return thread.m_Entry->m_Ticks;
}

jint takeThreadTickWalk(JNIEnv* env, JVMPI_CallFrame* out, jint depth) {
    TBorrowedThread thread = borrowThread(env);
    CLocker<TMutex> signalLock(table().signalLock);
    if (!thread || !thread.m_Entry->m_Signalable || !thread.m_Entry->m_Ticks) return kNoSignalWalk;
    TThreadEntry& entry = *thread.m_Entry;
    entry.m_Owed.owe(takeOwedMilliseconds(entry.m_Ticks));
    JVMPI_CallFrame* latest = tickScratch();
    jint count = takeTickWalk(entry.m_Ticks, latest, kTickFrames);
    if (count != kNoSignalWalk) entry.m_Owed.replace(latest, count);
    return entry.m_Owed.give(out, depth, kNoSignalWalk);
}

// Under the signal lock while the thread has not begun to end, so the clock
// and the OS thread id name this thread and no other.
bool usingCpu(const TBorrowedThread& thread, bool inNative) {
    CLocker<TMutex> signalLock(table().signalLock);
    if (!thread) return false;
    // An adopted thread with no OS identity: JVMTI's runnable is all there is.
    if (thread.m_Entry->osThread() == 0) return true;
    if (!thread.m_Entry->m_Signalable) return false;
    TThreadEntry& entry = *thread.m_Entry;
    jlong now = cpuClockNanos(entry.cpuClock());
    int64_t wallNow = monotonicNs();
    // A clock that cannot be read counts as moved: the kernel decides.
    int64_t used = now < 0 || entry.m_LastCpuNanos < 0 ? 1 : now - entry.m_LastCpuNanos;
    int64_t elapsed = wallNow - entry.m_LastLookNanos;
    entry.m_LastCpuNanos = now;
    entry.m_LastLookNanos = wallNow;
    switch (cpuUseSince(used, elapsed, inNative)) {
        case ECpuUse::Idle:
            return false;
        case ECpuUse::Busy:
            return true;
        case ECpuUse::Ask:
            break;
    }
    return osThreadRunning(entry.osThread());
}

namespace {
using TEntryList = std::vector<std::pair<JNIEnv*, std::shared_ptr<TThreadEntry>>>;

// Copied under the table's lock, to be read with no lock but the CPU-time
// one; the copy is let go by the caller with no lock held.
TEntryList entriesByEnv() {
    TEntryList entries;
    {
        CLocker<TMutex> lock(table().lock);
        entries.assign(table().entries.begin(), table().entries.end());
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return std::less<JNIEnv*>()(a.first, b.first); });
    return entries;
}

std::shared_ptr<TThreadEntry> entryOf(JNIEnv* env) {
    CLocker<TMutex> lock(table().lock);
    auto found = table().entries.find(env);
    return found == table().entries.end() ? nullptr : found->second;
}
}  // namespace

void noteThreadName(JNIEnv* env, const std::string& name) {
    std::shared_ptr<TThreadEntry> entry = entryOf(env);
    if (!entry) return;
    CLocker<TMutex> cpuLock(table().cpuLock);
    entry->m_Name = name;
    entry->m_Named = true;
}

// The clock of a thread whose end has not been taken is its own: the
// thread is still there, before its ThreadEnd got that far.
std::vector<TThreadCpuTime> threadCpuTimes() {
    TEntryList entries = entriesByEnv();
    std::vector<TThreadCpuTime> times;
    CLocker<TMutex> cpuLock(table().cpuLock);
    times.reserve(entries.size() + table().ended.threads().size());
    for (const auto& [env, entry] : entries) {
        if (!entry->m_Named || entry->m_CpuEnded) continue;
        times.push_back({entry->m_Name, cpuTimeSince(entry->m_CpuBaseNanos, cpuClockNanos(entry->cpuClock()))});
    }
    const std::vector<TThreadCpuTime>& ended = table().ended.threads();
    times.insert(times.end(), ended.begin(), ended.end());
    return times;
}

void endThreadCpuTime(JNIEnv* env) {
    std::shared_ptr<TThreadEntry> found = entryOf(env);
    if (!found) return;
    int64_t now = cpuClockNanos(CLOCK_THREAD_CPUTIME_ID);
    CLocker<TMutex> cpuLock(table().cpuLock);
    TThreadEntry& entry = *found;
    if (entry.m_CpuEnded) return;
    entry.m_CpuEnded = true;
    if (entry.m_Named) table().ended.add({entry.m_Name, cpuTimeSince(entry.m_CpuBaseNanos, now)});
}

void restartThreadCpuTimes() {
    TEntryList entries = entriesByEnv();
    CLocker<TMutex> cpuLock(table().cpuLock);
    for (const auto& [env, entry] : entries) {
        if (!entry->m_CpuEnded) entry->m_CpuBaseNanos = cpuClockNanos(entry->cpuClock());
    }
    table().ended.clear();
}
