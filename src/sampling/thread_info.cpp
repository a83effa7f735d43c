// Turning one call trace of a thread into a counted sample, or not.
#include "sampling/thread_info.h"

#include <utility>
#include <vector>

#include "sampling/method_name_cache.h"

namespace {
const char kSleep[] = "java.lang.Thread.sleep((J)V)";

// CPU time of the calling thread, which is always the sampler, in ms.
int64_t cpuTimeReading() {
    return jvmpi_interface->GetCurrentThreadCpuTime() / 1000000;
}

// Per-sample scratch, reused so that a sample allocates nothing once warm.
struct TSampleScratch {
    std::vector<char> visible;
    std::vector<jmethodID> path;
};
TSampleScratch& scratch() QUARNEL_REQUIRES(g_SamplingCS) {
    static TSampleScratch* const shared = new TSampleScratch();
    return *shared;
}

// Visibility of each frame, innermost first, decided once for the sample.
const std::vector<char>& visibleFrames(const JVMPI_CallTrace& trace) QUARNEL_REQUIRES(g_SamplingCS) {
    std::vector<char>& visible = scratch().visible;
    visible.resize(static_cast<size_t>(trace.num_frames));
    // A recursion's frames name one method over and over: asked once a run.
    for (jint i = 0; i < trace.num_frames; ++i) {
        bool sameAsBefore = i > 0 && trace.frames[i].method_id == trace.frames[i - 1].method_id;
        visible[i] = sameAsBefore ? visible[i - 1] : g_MethodNames.isVisible(trace.frames[i].method_id);
    }
    return visible;
}

void countDirectFrame(TBillMap& bills, const JVMPI_CallTrace& trace, const std::vector<char>& visible) {
    for (jint i = 0; i < trace.num_frames; ++i) {
        if (!visible[i]) continue;
        TMethodBillInfo& bill = bills[trace.frames[i].method_id];
        bill.m_DirectCount += 1;
        bill.m_Lines[trace.frames[i].lineno] += 1;
        return;
    }
}
}  // namespace

TThreadInfo::TThreadInfo(const JVMPI_Event* event)
    : m_Env(event->u.thread_start.thread_env_id),
      m_Name(event->u.thread_start.thread_name ? event->u.thread_start.thread_name : "") {}

void TThreadInfo::resetStatistics() {
    m_LastCpuTime = -1;
    m_Bills.clear();
    m_Root = TMethodCallItem();
    m_EarlierRoots.clear();
    m_LastSampleTime = 0;
}

void TThreadInfo::keepEarlierTree() {
    TMethodCallItem earlier;
    std::swap(earlier, m_Root);
    for (TMethodCallItem& kept : m_EarlierRoots) {
        if (kept.m_Method == earlier.m_Method) {
            kept.merge(std::move(earlier));
            return;
        }
    }
    m_EarlierRoots.push_back(std::move(earlier));
}

void TThreadInfo::handleTrace(const JVMPI_CallTrace& trace) {
    if (m_LastCpuTime == -1) m_LastCpuTime = cpuTimeReading();
    int64_t now = cpuTimeReading();
    int64_t previous = m_LastCpuTime;
    int64_t delta = now - previous;
    m_LastCpuTime = now;

    if (trace.num_frames <= 0) return;
    if (g_MethodNames.name(trace.frames[0].method_id) == kSleep) return;
    if (previous == 0) return;

    m_LastSampleTime = now;
    const std::vector<char>& visible = visibleFrames(trace);
    std::vector<jmethodID>& path = scratch().path;
    path.clear();
    for (jint i = trace.num_frames - 1; i >= 0; --i) {
        if (visible[i]) path.push_back(trace.frames[i].method_id);
    }
    // A new outermost method starts the tree over (checkRootAndReplace); the
    // tree it replaces is kept, as its samples are recorded data.
    if (m_Root.startsOverFor(path.begin(), path.end())) keepEarlierTree();
    m_Root.add(path.begin(), path.end(), delta);
    countDirectFrame(m_Bills, trace, visible);
    // Every visible frame counts, a recursive method once per frame; a run
    // of one method's frames finds its bill once.
    TMethodBillInfo* bill = nullptr;
    jmethodID billed = nullptr;
    for (jint i = 0; i < trace.num_frames; ++i) {
        if (!visible[i]) continue;
        if (!bill || trace.frames[i].method_id != billed) {
            billed = trace.frames[i].method_id;
            bill = &m_Bills[billed];
        }
        bill->m_Count += 1;
        bill->m_Time += delta;
    }
}

void TThreadInfo::countDirect(const JVMPI_CallTrace& trace) {
    countDirectFrame(m_Bills, trace, visibleFrames(trace));
}
