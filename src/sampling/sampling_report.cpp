// The sampling report: all-methods totals, then for every live thread and
// every ended one its thread line, its method lines and its call tree.
#include "sampling/sampling_report.h"

#include <vector>

#include "base/jni_helpers.h"
#include "registry/jvm_info.h"
#include "sampling/earlier_trees_report.h"
#include "sampling/method_name_cache.h"
#include "sampling/report_output.h"
#include "sampling/thread_info.h"

namespace {
int64_t directTime(const TMethodBillInfo& bill) {
    if (bill.m_Count <= 0) return 0;
    // The product keeps its low 64 bits.
    auto product =
        static_cast<int64_t>(static_cast<uint64_t>(bill.m_Time) * static_cast<uint64_t>(bill.m_DirectCount));
    return product / bill.m_Count;
}

}  // namespace

std::vector<TThreadInfo*> threadsInReportOrder(TJVMInfo& registry) {
    std::vector<TThreadInfo*> threads;
    for (const auto& entry : registry.liveThreads()) {
        if (entry.second) threads.push_back(entry.second.get());
    }
    for (const auto& record : registry.endedThreads()) {
        if (record) threads.push_back(record.get());
    }
    return threads;
}

void TJVMInfo::print() {
    std::vector<TThreadInfo*> threads = threadsInReportOrder(*this);
    TBillMap all;
    for (TThreadInfo* thread : threads) thread->update(all);
    TThreadInfo::printMethodInfo("AllMethods", "all", all);
    for (TThreadInfo* thread : threads) thread->print();
}

void TThreadInfo::update(TBillMap& all) const {
    for (const auto& entry : m_Bills) all[entry.first].update(entry.second);
}

void TThreadInfo::print() {
    printThreadLine();
    printMethodInfo("Method", m_Name, m_Bills);
    m_Root.clearRealTime();
    m_Root.print(m_Name, 0, 2147483647);
}

void TThreadInfo::printThreadLine() const {
    outText("Thread|");
    outName(m_Name);
    outText("|");
    outNumber(m_LastSampleTime);
    outText("\n");
}

void TThreadInfo::printMethodInfo(const char* tag, const std::string& threadName, const TBillMap& bills) {
    int index = 0;
    for (const auto& entry : bills) {
        const TMethodBillInfo& bill = entry.second;
        // "%s|%d|%s|%s|%qd|%qd|%qd|%qd|%s\n", the two names escaped.
        outText(tag);
        outText("|");
        outNumber(index);
        outText("|");
        outName(threadName);
        outText("|");
        outName(g_MethodNames.name(entry.first));
        for (long long number :
             {static_cast<long long>(bill.m_Count), static_cast<long long>(bill.m_DirectCount),
              static_cast<long long>(bill.m_Time), static_cast<long long>(directTime(bill))}) {
            outText("|");
            outNumber(number);
        }
        outText("|");
        outText(bill.lineStat());
        outText("\n");
        ++index;
    }
}

void TMethodCallItem::print(const std::string& threadName, uint32_t level, uint32_t maxLevel) {
    if (m_Empty || level > maxLevel) return;
    // "CallTree|%d|%s|" then "%s|%qd|%qd|%qd\n", appended piece by piece, the names escaped.
    outText("CallTree|");
    outNumber(static_cast<int>(level));
    outText("|");
    outName(threadName);
    outText("|");
    outName(g_MethodNames.name(m_Method));
    outText("|");
    outNumber(m_Bill.m_Count);
    outText("|");
    outNumber(m_Bill.m_Time);
    outText("|");
    outNumber(getRealTime());
    outText("\nbegin children\n");
    for (TMethodCallItem& child : m_Children) child.print(threadName, level + 1, maxLevel);
    outText("end children\n");
}

std::string buildSamplingReport() {
    // Reports only grow: room for the last one's size saves the regrowth.
    static size_t lastSize = 0;
    CLocker<TMutex> lock(g_SamplingCS);
    g_OutputString.clear();
    g_OutputString.reserve(lastSize);
    g_MethodNames.beginReport();
    try {
        TJVMInfo::instance()->print();
    } catch (...) {
        // What was written before the failure stands as the report.
    }
    std::string report;
    report.swap(g_OutputString);
    // From the same state, under the same names: the two must agree.
    keepEarlierTrees();
    g_MethodNames.endReport();
    lastSize = report.size();
    return report;
}

jbyteArray getSamplingData(JNIEnv* env) {
    // The Java array is made only after g_SamplingCS is released.
    return byteArrayOf(env, buildSamplingReport());
}
