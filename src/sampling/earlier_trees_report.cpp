#include "sampling/earlier_trees_report.h"

#include <new>
#include <string>
#include <vector>

#include "base/jni_helpers.h"
#include "registry/jvm_info.h"
#include "sampling/report_output.h"
#include "sampling/sampling_report.h"
#include "sampling/thread_info.h"

void TThreadInfo::printEarlierTrees() {
    if (m_EarlierRoots.empty()) return;
    printThreadLine();
    for (TMethodCallItem& root : m_EarlierRoots) {
        root.clearRealTime();
        root.print(m_Name, 0, 2147483647);
    }
}

void keepEarlierTrees() {
    // The report's buffer is free: the report has been taken out of it.
    g_OutputString.clear();
    try {
        for (TThreadInfo* thread : threadsInReportOrder(*TJVMInfo::instance())) thread->printEarlierTrees();
    } catch (...) {
        // What was written before the failure stands, as for the report.
    }
    g_EarlierTreesText.swap(g_OutputString);
    std::string().swap(g_OutputString);
}

jbyteArray getEarlierTrees(JNIEnv* env) {
    std::string text;
    try {
        CLocker<TMutex> lock(g_SamplingCS);
        text = g_EarlierTreesText;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The Java array is made only after g_SamplingCS is released.
    return byteArrayOf(env, text);
}
