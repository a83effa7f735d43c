#include "jvmti/host_onload.h"

#include <atomic>

#include "agent/startup.h"
#include "jvmti/attach/command_line.h"
#include "jvmti/attach/profiling_state.h"
#include "jvmti/attach/schedule_thread.h"
#include "jvmti/capabilities.h"
#include "jvmti/event_callbacks.h"
#include "jvmti/frontend/frontend_loading.h"
#include "jvmti/frontend/run_facts.h"
#include "jvmti/host_state.h"
#include "jvmti/host_stats.h"
#include "jvmti/host_warning.h"
#include "jvmti/jvmpi_table.h"
#include "jvmti/objects/allocation_tag_maps.h"
#include "jvmti/objects/heap_sampling.h"
#include "jvmti/wrapped_vm.h"

namespace {
// Sampled allocation events came with JVMTI 11.
constexpr jint kJvmtiVersion = JVMTI_VERSION_11;

// The agent's state is process-wide: a second load of this library would
// start a second agent on it.
std::atomic<bool> g_Loaded{false};
std::string g_StartupSettings;
// heapSampling= of the start-up option string; a load by attach has none.
std::string g_StartupHeapSampling;

JavaVM* refuse(const char* why) {
    hostWarning("%s; the agent is not loaded", why);
    return nullptr;
}

// "<mask>,<depth>,<sampling>" as the agent reads the fields.
std::string canonicalOptions(const std::string& fields) {
    TAgentOptions parsed = parseOptions(splitOptions(fields));
    return std::to_string(parsed.eventMask) + "," + std::to_string(parsed.sitesLevel) + "," +
           (parsed.sampling ? "1" : "0");
}
}  // namespace

bool claimHostLoad() {
    return !g_Loaded.exchange(true);
}

bool hostLoaded() {
    return g_Loaded.load();
}

const std::string& startupSettings() {
    return g_StartupSettings;
}

JavaVM* prepareHost(JavaVM* vm, const char* options, const std::string& heapSampling) {
    void* jvmti = nullptr;
    if (vm->GetEnv(&jvmti, kJvmtiVersion) != JNI_OK || !jvmti)
        return refuse("this JVM offers no JVMTI 11 or later");
    readHostStatsSetting();
    keepAgentOptions(options);
    JavaVM* agentVm = wrapVm(vm, &g_HostInterface);
    g_HostJvmti = static_cast<jvmtiEnv*>(jvmti);
    if (!addHostCapabilities()) return refuse("JVMTI refused the capabilities");
    // Before the agent's start switches the allocation events on, and before
    // the tag maps, which a sampled heap does not need.
    chooseHeapSampling(heapSampling);
    prepareAllocationTagMaps(vm, heapSamplingInterval() == 0);
    if (!installEventCallbacks()) return refuse("JVMTI refused the event callbacks");
    addFrontEndToClassPath();
    buildJvmpiTable();
    return agentVm;
}

jint hostOnLoad(JavaVM* vm, char* options) {
    if (!claimHostLoad()) {
        hostWarning("the agent is loaded once; the second -agentpath is ignored");
        return JNI_OK;
    }
    std::string agentFields;
    splitStartupOptions(options ? options : "", &agentFields, &g_StartupSettings);
    g_StartupHeapSampling = takeSetting(&g_StartupSettings, kHeapSamplingKey);
    // The agent's own message names -Xrun, the way it was loaded there.
    if (splitOptions(agentFields).empty()) {
        hostWarning(
            "options required after libQuarnel.so, for example "
            "-agentpath:<dir>/libQuarnel.so=7,10,1 (mask,depth,sampling)");
        return JNI_ERR;
    }
    JavaVM* agentVm = prepareHost(vm, options, g_StartupHeapSampling);
    if (!agentVm) return JNI_ERR;
    noteProfilingStarted(canonicalOptions(agentFields), g_StartupSettings, false, heapSamplingInterval(), "");
    startScheduleThread();
    return startAgent(agentVm, agentFields.c_str());
}
