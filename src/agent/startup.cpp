// Start-up: the option string, the events it enables and the sampler thread.
#include "agent/startup.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "agent/dispatcher.h"
#include "agent/globals.h"
#include "agent/split.h"
#include "sampling/sampler_thread.h"

const char* const kSamplerThreadName = "QELT CPU sampler";

namespace {
constexpr int kHookBit = 0x1;
constexpr int kHeapBit = 0x2;
constexpr int kMonitorBit = 0x4;

[[noreturn]] void exitForMissingOptions() {
    std::printf("Argument required after -XrunQuarnel, for example  -XrunQuarnel:1\n");
    std::fflush(stdout);
    std::exit(1);
}

void enableEvents(int mask) {
    auto enable = [](jint event) { jvmpi_interface->EnableEvent(event, nullptr); };
    enable(JVMPI_EVENT_JVM_INIT_DONE);
    enable(JVMPI_EVENT_CLASS_LOAD);
    enable(JVMPI_EVENT_THREAD_START);
    enable(JVMPI_EVENT_THREAD_END);
    if (mask & kHookBit) enable(JVMPI_EVENT_CLASS_LOAD_HOOK);
    if (mask & kHeapBit) {
        enable(JVMPI_EVENT_OBJECT_ALLOC);
        enable(JVMPI_EVENT_OBJECT_MOVE);
        enable(JVMPI_EVENT_OBJECT_FREE);
    }
    if (mask & kMonitorBit) {
        enable(JVMPI_EVENT_MONITOR_WAIT);
        enable(JVMPI_EVENT_MONITOR_WAITED);
        enable(JVMPI_EVENT_OBJECT_MOVE);
    }
    enable(JVMPI_EVENT_JVM_SHUT_DOWN);
}
}  // namespace

std::vector<std::string> splitOptions(const std::string& options) {
    std::vector<std::string> fields;
    split(options, ",", std::back_inserter(fields), 0x7fffffff);
    return fields;
}

TAgentOptions parseOptions(const std::vector<std::string>& fields) {
    TAgentOptions parsed;
    if (!fields.empty()) parsed.eventMask = std::atoi(fields[0].c_str());
    if (fields.size() >= 2) parsed.sitesLevel = std::atoi(fields[1].c_str());
    if (fields.size() >= 3) parsed.sampling = std::atoi(fields[2].c_str()) == 1;
    return parsed;
}

jint startAgent(JavaVM* vm, const char* options) {
    jvm = vm;
    void* table = nullptr;
    vm->GetEnv(&table, JVMPI_VERSION_1);
    jvmpi_interface = static_cast<JVMPI_Interface*>(table);
    if (!options) exitForMissingOptions();
    std::vector<std::string> fields = splitOptions(options);
    // A string of no field at all (empty, or commas only) is no option string.
    if (fields.empty()) exitForMissingOptions();
    if (!jvmpi_interface) {
        std::printf(
            "Quarnel: this JVM offers no JVMPI; load the agent with "
            "-agentpath:<dir>/libQuarnel.so=<options> instead\n");
        std::fflush(stdout);
        return JNI_ERR;
    }
    TAgentOptions parsed = parseOptions(fields);
    g_SitesLevel = parsed.sitesLevel;
    {
        CLocker<TMutex> lock(g_CSInstances);
        g_Instances.clear();
    }
    jvmpi_interface->NotifyEvent = notifyEvent;
    enableEvents(parsed.eventMask);
    if (parsed.sampling) {
        jvmpi_interface->CreateSystemThread(const_cast<char*>(kSamplerThreadName), kSamplerThreadPriority,
                                            sample_thread_loop);
    }
    return JNI_OK;
}
