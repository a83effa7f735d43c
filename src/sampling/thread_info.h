// TThreadInfo: the sampling statistics of one Java thread.
#ifndef QUARNEL_SAMPLING_THREAD_INFO_H
#define QUARNEL_SAMPLING_THREAD_INFO_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/handles_and_locks.h"
#include "jvm/jvmpi.h"
#include "sampling/method_bill.h"
#include "sampling/method_call_item.h"

using TBillMap = std::map<jmethodID, TMethodBillInfo>;

class TThreadInfo {
public:
    // From a THREAD_START event, on the starting thread.
    explicit TThreadInfo(const JVMPI_Event* event);

    // Accounts one call trace of this thread; on the sampler thread.
    void handleTrace(const JVMPI_CallTrace& trace) QUARNEL_REQUIRES(g_SamplingCS);
    void countDirect(const JVMPI_CallTrace& trace) QUARNEL_REQUIRES(g_SamplingCS);

    // Everything counted so far goes: the profile begins again.
    void resetStatistics() QUARNEL_REQUIRES(g_SamplingCS);

    // The report (sampling_report.cpp).
    void update(TBillMap& all) const QUARNEL_REQUIRES(g_SamplingCS);
    void print() QUARNEL_REQUIRES(g_SamplingCS);
    void printThreadLine() const QUARNEL_REQUIRES(g_SamplingCS);
    // The thread line and the earlier trees, when there are any
    // (earlier_trees_report.cpp).
    void printEarlierTrees() QUARNEL_REQUIRES(g_SamplingCS);
    static void printMethodInfo(const char* tag, const std::string& threadName, const TBillMap& bills)
        QUARNEL_REQUIRES(g_SamplingCS);

    // The statistics: written by the sampler, read by the report, both
    // holding g_SamplingCS.
    int64_t m_LastCpuTime QUARNEL_GUARDED_BY(g_SamplingCS) = -1;
    TBillMap m_Bills QUARNEL_GUARDED_BY(g_SamplingCS);
    TMethodCallItem m_Root QUARNEL_GUARDED_BY(g_SamplingCS);
    // The trees m_Root held before it started over with another outermost
    // method, one per such method, in the order they were first replaced:
    // a tree replaced again under a method kept already is merged into it.
    std::vector<TMethodCallItem> m_EarlierRoots QUARNEL_GUARDED_BY(g_SamplingCS);
    int64_t m_LastSampleTime QUARNEL_GUARDED_BY(g_SamplingCS) = 0;
    JNIEnv* m_Env;
    const std::string m_Name;  // never changes: read without a lock

private:
    // m_Root goes to m_EarlierRoots and is left empty.
    void keepEarlierTree() QUARNEL_REQUIRES(g_SamplingCS);
};

#endif
