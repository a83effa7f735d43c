// A cell's state is one atomic word, its generation and its phase: empty,
// filling (the handler walks into it) or full. The handler claims only an
// empty cell of the generation its tick names, so a tick sent before the
// cell changed hands finds nothing to do; a full cell is left as it is, so
// the walk the sampler takes is the oldest one not taken, and a thread walks
// at most once per walk taken.
//
// The tick's value (a timer's si_value, or the counter's, found by its
// descriptor) names the cell by index and generation; cells sit in
// chunks mapped once and never unmapped, found by index without a lock.
#include "jvmti/stacks/cpu_ticks.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <thread>
#include <vector>

#include "base/tmutex.h"
#include "jvmti/stacks/tick_counter.h"
#include "jvmti/stacks/walk_signal.h"

class TTickCell {
public:
    std::atomic<uint64_t> stamp{0};
    std::atomic<pthread_t> owner{};
    std::atomic<JNIEnv*> env{nullptr};
    std::atomic<jint> count{0};
    // Milliseconds of CPU ticked since the sampler last took them.
    std::atomic<uint32_t> owed{0};
    // Set by the owner while it runs one of the host's callbacks; a tick
    // there that the walker cannot make leaves the walk to the callback's
    // end (wanted).
    std::atomic<int> inCallback{0};
    std::atomic<bool> wanted{false};
    timer_t timer{};
    int counter = -1;  // the task clock's counter, else the timer ticks
    TStackBounds stack;
    uint32_t index = 0;
    JVMPI_CallFrame frames[kTickFrames];
};

namespace {
enum TCellPhase : uint64_t { kEmpty = 0, kFilling = 1, kFull = 2 };
constexpr uint64_t kPhaseBits = 2;
constexpr uint64_t kPhaseMask = (1u << kPhaseBits) - 1;

constexpr uint32_t kCellsPerChunk = 64;
constexpr uint32_t kMaxChunks = 1024;  // 65,536 threads with ticks at once
constexpr int kIndexBits = 32;

std::atomic<TTickCell*> g_Chunks[kMaxChunks];

struct TCellStore {
    TMutex lock;
    std::vector<uint32_t> free QUARNEL_GUARDED_BY(lock);
    uint32_t chunks QUARNEL_GUARDED_BY(lock) = 0;
};

TCellStore& store() {
    static TCellStore* const cells = new TCellStore();
    return *cells;
}

uint64_t stampOf(uint32_t generation, TCellPhase phase) {
    return (static_cast<uint64_t>(generation) << kPhaseBits) | phase;
}

uint32_t generationOf(uint64_t stamp) {
    return static_cast<uint32_t>(stamp >> kPhaseBits);
}

TCellPhase phaseOf(uint64_t stamp) {
    return static_cast<TCellPhase>(stamp & kPhaseMask);
}

TTickCell* cellAt(uint32_t index) {
    uint32_t chunk = index / kCellsPerChunk;
    if (chunk >= kMaxChunks) return nullptr;
    TTickCell* cells = g_Chunks[chunk].load(std::memory_order_acquire);
    return cells ? &cells[index % kCellsPerChunk] : nullptr;
}

// Maps one more chunk and lists its cells as free; false when no more can be had.
bool addChunk(TCellStore& cells) QUARNEL_REQUIRES(cells.lock) {
    if (cells.chunks == kMaxChunks) return false;
    void* memory = mmap(nullptr, sizeof(TTickCell) * kCellsPerChunk, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED) return false;
    auto* chunk = static_cast<TTickCell*>(memory);
    uint32_t first = cells.chunks * kCellsPerChunk;
    for (uint32_t i = 0; i < kCellsPerChunk; ++i) {
        new (&chunk[i]) TTickCell();
        chunk[i].index = first + i;
        cells.free.push_back(first + kCellsPerChunk - 1 - i);
    }
    g_Chunks[cells.chunks++].store(chunk, std::memory_order_release);
    return true;
}

TTickCell* takeFreeCell() {
    TCellStore& cells = store();
    CLocker<TMutex> lock(cells.lock);
    if (cells.free.empty() && !addChunk(cells)) return nullptr;
    uint32_t index = cells.free.back();
    cells.free.pop_back();
    return cellAt(index);
}

// A new generation: ticks of the old one walk nothing from now on. A walk
// under way (on the owner, while another thread gives the cell up) is let
// finish first, so it cannot write into the cell's next owner's walk.
void retire(TTickCell* cell) {
    uint64_t stamp = cell->stamp.load(std::memory_order_acquire);
    for (;;) {
        if (phaseOf(stamp) == kFilling) {
            std::this_thread::yield();
            stamp = cell->stamp.load(std::memory_order_acquire);
            continue;
        }
        if (cell->stamp.compare_exchange_weak(stamp, stampOf(generationOf(stamp) + 1, kEmpty),
                                              std::memory_order_acq_rel))
            return;
    }
}

void giveBack(TTickCell* cell) {
    retire(cell);
    TCellStore& cells = store();
    CLocker<TMutex> lock(cells.lock);
    cells.free.push_back(cell->index);
}
}  // namespace

namespace {
bool startTimer(TTickCell* cell, pid_t tid, clockid_t clock, uint64_t value) {
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = walkSignal();
    event._sigev_un._tid = tid;
    event.sigev_value.sival_ptr = reinterpret_cast<void*>(static_cast<uintptr_t>(value));
    if (timer_create(clock, &event, &cell->timer) != 0) return false;
    itimerspec every{{0, kTickIntervalNs}, {0, kTickIntervalNs}};
    if (timer_settime(cell->timer, 0, &every, nullptr) == 0) return true;
    timer_delete(cell->timer);
    return false;
}
}  // namespace

TTickCell* armCpuTicks(pid_t tid, pthread_t thread, clockid_t clock, JNIEnv* env) {
    TTickCell* cell = takeFreeCell();
    if (!cell) return nullptr;
    cell->owner.store(thread, std::memory_order_relaxed);
    cell->env.store(env, std::memory_order_relaxed);
    cell->stack = stackBoundsOf(thread);
    cell->owed.store(0, std::memory_order_relaxed);
    cell->inCallback.store(0, std::memory_order_relaxed);
    cell->wanted.store(false, std::memory_order_relaxed);
    uint32_t generation = generationOf(cell->stamp.load(std::memory_order_acquire));
    uint64_t value = (static_cast<uint64_t>(generation) << kIndexBits) | cell->index;
    cell->counter = openTickCounter(tid, kTickIntervalNs, value);
    if (cell->counter >= 0 || startTimer(cell, tid, clock, value)) return cell;
    giveBack(cell);
    return nullptr;
}

void disarmCpuTicks(TTickCell* cell) {
    if (!cell) return;
    if (cell->counter >= 0)
        closeTickCounter(cell->counter);
    else
        timer_delete(cell->timer);
    cell->counter = -1;
    giveBack(cell);
}

bool ticksFromCounter(const TTickCell* cell) {
    return cell && cell->counter >= 0;
}

uint32_t owedMilliseconds(const TTickCell* cell) {
    return cell ? cell->owed.load(std::memory_order_acquire) : 0;
}

uint32_t takeOwedMilliseconds(TTickCell* cell) {
    return cell ? cell->owed.exchange(0, std::memory_order_acq_rel) : 0;
}

bool tickWalkPending(const TTickCell* cell) {
    return cell && phaseOf(cell->stamp.load(std::memory_order_acquire)) == kFull;
}

jint takeTickWalk(TTickCell* cell, JVMPI_CallFrame* out, jint depth) {
    uint64_t full = cell ? cell->stamp.load(std::memory_order_acquire) : 0;
    if (!cell || phaseOf(full) != kFull) return kNoSignalWalk;
    jint count = cell->count.load(std::memory_order_relaxed);
    jint kept = std::min(count, std::min(depth, kTickFrames));
    if (kept > 0) std::copy(cell->frames, cell->frames + kept, out);
    // Only the sampler empties a full cell, and the handler leaves it alone.
    cell->stamp.store(stampOf(generationOf(full), kEmpty), std::memory_order_release);
    return count < 0 ? count : kept;
}

namespace {
// The cell's index and generation the tick names, from a timer or a counter.
bool tickValue(const siginfo_t* info, uint64_t* value) {
    if (!info) return false;
    if (info->si_code == SI_TIMER) {
        *value = reinterpret_cast<uintptr_t>(info->si_value.sival_ptr);
        return true;
    }
    return counterTickValue(info, value);
}
}  // namespace

bool isTick(const siginfo_t* info) {
    uint64_t value = 0;
    return tickValue(info, &value);
}

void serveTick(const siginfo_t* info, void* ucontext, TSignalWalker walker) {
    uint64_t value = 0;
    if (!walker || !tickValue(info, &value)) return;
    TTickCell* cell = cellAt(static_cast<uint32_t>(value & 0xffffffffu));
    if (!cell) return;
    uint32_t generation = static_cast<uint32_t>(value >> kIndexBits);
    if (!pthread_equal(cell->owner.load(std::memory_order_relaxed), pthread_self())) return;
    if (generationOf(cell->stamp.load(std::memory_order_acquire)) != generation) return;
    // A timer's signal stands for the milliseconds it overran too.
    int overruns = info->si_code == SI_TIMER ? info->si_overrun : 0;
    cell->owed.fetch_add(1 + static_cast<uint32_t>(overruns > 0 ? overruns : 0), std::memory_order_acq_rel);
    uint64_t empty = stampOf(generation, kEmpty);
    if (!cell->stamp.compare_exchange_strong(empty, stampOf(generation, kFilling), std::memory_order_acq_rel))
        return;
    JVMPI_CallTrace trace{cell->env.load(std::memory_order_relaxed), 0, cell->frames};
    walker(&trace, kTickFrames, ucontext, cell->stack);
    if (trace.num_frames < 0 && cell->inCallback.load(std::memory_order_relaxed) > 0) {
        cell->wanted.store(true, std::memory_order_relaxed);
        cell->stamp.store(empty, std::memory_order_release);
        return;
    }
    cell->count.store(trace.num_frames, std::memory_order_relaxed);
    cell->stamp.store(stampOf(generation, kFull), std::memory_order_release);
}

void enterHostCallback(TTickCell* cell) {
    cell->inCallback.fetch_add(1, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

bool leaveHostCallback(TTickCell* cell) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (cell->inCallback.fetch_sub(1, std::memory_order_relaxed) != 1) return false;
    return cell->wanted.exchange(false, std::memory_order_relaxed);
}

JVMPI_CallFrame* claimOwnTickWalk(TTickCell* cell) {
    uint64_t empty = cell->stamp.load(std::memory_order_acquire);
    if (phaseOf(empty) != kEmpty) return nullptr;
    uint64_t filling = stampOf(generationOf(empty), kFilling);
    return cell->stamp.compare_exchange_strong(empty, filling, std::memory_order_acq_rel) ? cell->frames : nullptr;
}

void publishOwnTickWalk(TTickCell* cell, jint count) {
    uint64_t filling = cell->stamp.load(std::memory_order_acquire);
    cell->count.store(std::min(count, kTickFrames), std::memory_order_relaxed);
    cell->stamp.store(stampOf(generationOf(filling), kFull), std::memory_order_release);
}
