// Every agent global, of every module, is defined here. Plain values start at
// their initial values; the object globals are built when the library loads,
// in the order below, and are deliberately never destroyed: the JVM's threads
// (the sampler among them) keep running while the process exits, so nothing
// they may touch is torn down under them.
#include "agent/globals.h"

#include <string>

#include "base/handles_and_locks.h"
#include "heap/call_frame_pool.h"
#include "heap/instance_table.h"
#include "heap/sample_weight.h"
#include "heap/trace_depth.h"
#include "registry/filter_list.h"
#include "sampling/earlier_trees_report.h"
#include "sampling/method_name_cache.h"
#include "sampling/report_output.h"

JavaVM* jvm = nullptr;
JVMPI_Interface* jvmpi_interface = nullptr;
std::atomic<bool> initDone{false};
std::atomic<int> hookMe{0};
std::atomic<jclass> g_TraceClass{nullptr};
std::atomic<jmethodID> g_InstrumentClassMethod{nullptr};
std::atomic<jmethodID> g_ForceWriteMethod{nullptr};
int g_SitesLevel = 10;
std::atomic<int64_t> g_HeapSamplingInterval{0};
jobjectID g_MonitorObj = nullptr;

TMutex& g_SamplingCS = *new TMutex();
std::string& g_OutputString = *new std::string();
std::string& g_EarlierTreesText = *new std::string();
TFilterList& g_Filters = *new TFilterList();
TMutex& g_CSInstances = *new TMutex();
TCallFramePool& g_CallFramePool = *new TCallFramePool();
TInstanceTable& g_Instances = *new TInstanceTable();
TMutex& g_MonitorCS = *new TMutex();
TMethodNameCache& g_MethodNames = *new TMethodNameCache();
