#include "jvmti/host_onload.h"

#include <atomic>

#include "agent/startup.h"
#include "jvmti/capabilities.h"
#include "jvmti/event_callbacks.h"
#include "jvmti/frontend/frontend_loading.h"
#include "jvmti/frontend/run_facts.h"
#include "jvmti/host_state.h"
#include "jvmti/host_stats.h"
#include "jvmti/host_warning.h"
#include "jvmti/jvmpi_table.h"
#include "jvmti/wrapped_vm.h"

namespace {
// Sampled allocation events came with JVMTI 11.
constexpr jint kJvmtiVersion = JVMTI_VERSION_11;

jint refuse(const char* why) {
    hostWarning("%s; the agent is not loaded", why);
    return JNI_ERR;
}
}  // namespace

jint hostOnLoad(JavaVM* vm, char* options) {
    // The agent's state is process-wide: a second -agentpath of this library
    // would start a second agent on it.
    static std::atomic<bool> loaded{false};
    if (loaded.exchange(true)) {
        hostWarning("the agent is loaded once; the second -agentpath is ignored");
        return JNI_OK;
    }
    // The agent's own message names -Xrun, the way it was loaded there.
    if (!options || splitOptions(options).empty()) {
        hostWarning(
            "options required after libQuarnel.so, for example "
            "-agentpath:<dir>/libQuarnel.so=7,10,1 (mask,depth,sampling)");
        return JNI_ERR;
    }
    void* jvmti = nullptr;
    if (vm->GetEnv(&jvmti, kJvmtiVersion) != JNI_OK || !jvmti)
        return refuse("this JVM offers no JVMTI 11 or later");
    readHostStatsSetting();
    keepAgentOptions(options);
    JavaVM* agentVm = wrapVm(vm, &g_HostInterface);
    g_HostJvmti = static_cast<jvmtiEnv*>(jvmti);
    if (!addHostCapabilities()) return refuse("JVMTI refused the capabilities");
    if (!installEventCallbacks()) return refuse("JVMTI refused the event callbacks");
    addFrontEndToBootClassPath();
    buildJvmpiTable();
    return startAgent(agentVm, options);
}
