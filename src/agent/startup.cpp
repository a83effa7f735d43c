// Start-up: the option string, the events it enables and the sampler thread.
#include "agent/startup.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "agent/dispatcher.h"
#include "base/handles_and_locks.h"
#include "base/split.h"
#include "heap/instance_table.h"
#include "heap/sample_weight.h"
#include "heap/trace_depth.h"
#include "sampling/sampler_thread.h"

const char* const kSamplerThreadName = "QELT CPU sampler";

namespace {
[[noreturn]] void exitForMissingOptions() {
    std::printf("Argument required after -XrunQuarnel, for example  -XrunQuarnel:1\n");
    std::fflush(stdout);
    std::exit(1);
}

// atoi's reading (optional blanks and sign, then digits; none reads as 0),
// except that a number beyond the range of int reads as the nearest int:
// atoi leaves that undefined, and in practice wraps 99999999999 to a
// number that has nothing to do with it.
int readNumber(const std::string& field) {
    long long value = std::strtoll(field.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

// Every recorded object keeps room for a whole trace, so the depth is what
// each live object costs: 16 bytes a frame, and the call-frame pool grows
// 10000 traces at a time.
void setHeapSamplingInterval(int64_t bytes) {
    g_HeapSamplingInterval.store(bytes > 0 ? bytes : 0, std::memory_order_relaxed);
}

int cappedSitesLevel(int requested) {
    if (requested <= kMaxSitesLevel) return requested;
    // Standard error: standard output carries the program's own lines and the monitor-wait lines.
    std::fprintf(stderr, "Quarnel: allocation traces are at most %d frames deep; the depth %d is cut to %d\n",
                 kMaxSitesLevel, requested, kMaxSitesLevel);
    std::fflush(stderr);
    return kMaxSitesLevel;
}

namespace {
std::atomic<bool> g_SamplerStarted{false};
}  // namespace

void resetSamplerStartForTests() {
    g_SamplerStarted = false;
}

void startSampler() {
    if (g_SamplerStarted.exchange(true)) return;
    jvmpi_interface->CreateSystemThread(const_cast<char*>(kSamplerThreadName), kSamplerThreadPriority,
                                        sample_thread_loop);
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

std::vector<std::string> splitOptions(const std::string& options) {
    std::vector<std::string> fields;
    split(options, ",", std::back_inserter(fields), 0x7fffffff);
    return fields;
}

TAgentOptions parseOptions(const std::vector<std::string>& fields) {
    TAgentOptions parsed;
    if (!fields.empty()) parsed.eventMask = readNumber(fields[0]);
    if (fields.size() >= 2) parsed.sitesLevel = readNumber(fields[1]);
    if (fields.size() >= 3) parsed.sampling = readNumber(fields[2]) == 1;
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
    g_SitesLevel = cappedSitesLevel(parsed.sitesLevel);
    {
        CLocker<TMutex> lock(g_CSInstances);
        g_Instances.clear();
    }
    jvmpi_interface->NotifyEvent = notifyEvent;
    enableEvents(parsed.eventMask);
    if (parsed.sampling) startSampler();
    return JNI_OK;
}
