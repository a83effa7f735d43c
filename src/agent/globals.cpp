// Every agent global is defined here. The object globals are built in this
// order when the library loads and are never destroyed (see globals.h).
#include "agent/globals.h"

#include "sampling/method_name_cache.h"

JavaVM* jvm = nullptr;
JVMPI_Interface* jvmpi_interface = nullptr;
std::atomic<bool> initDone{false};
std::atomic<int> hookMe{0};
std::atomic<jclass> g_TraceClass{nullptr};
std::atomic<jmethodID> g_InstrumentClassMethod{nullptr};
std::atomic<jmethodID> g_ForceWriteMethod{nullptr};
int g_SitesLevel = 10;
jobjectID g_MonitorObj = nullptr;

TMutex& g_SamplingCS = *new TMutex();
std::string& g_OutputString = *new std::string();
TFilterList& g_Filters = *new TFilterList();
TMutex& g_CSInstances = *new TMutex();
TInstanceTable& g_Instances = *new TInstanceTable();
TMutex& g_MonitorCS = *new TMutex();
TMethodNameCache& g_MethodNames = *new TMethodNameCache();
