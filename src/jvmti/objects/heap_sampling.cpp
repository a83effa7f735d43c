// The system property is read through JVMTI, which has the -D properties
// from Agent_OnLoad on (the Java side's System properties do not exist yet).
#include "jvmti/objects/heap_sampling.h"

#include <jvmti.h>

#include <atomic>

#include "agent/startup.h"
#include "jvmti/host_state.h"
#include "jvmti/host_warning.h"
#include "jvmti/jvmti_memory.h"
#include "jvmti/objects/sampling_size.h"

const char kHeapSamplingKey[] = "heapSampling";
const char kHeapSamplingProperty[] = "qelt.trace.heapSampling";

namespace {
std::atomic<jint> g_Interval{0};

// The property's value, or "" when it is not set.
std::string propertyValue() {
    TJvmtiMemory<char> value;
    if (g_HostJvmti->GetSystemProperty(kHeapSamplingProperty, value.out()) != JVMTI_ERROR_NONE || !value)
        return std::string();
    return value.get();
}
}  // namespace

void chooseHeapSampling(const std::string& given) {
    std::string where = given.empty() ? kHeapSamplingProperty : kHeapSamplingKey;
    std::string text = given.empty() ? propertyValue() : given;
    jint interval = 0;
    if (!text.empty()) {
        std::optional<int32_t> parsed = parseSamplingSize(text);
        if (parsed) {
            interval = *parsed;
        } else {
            hostWarning("%s=%s is not %s; every allocation is tracked", where.c_str(), text.c_str(),
                        kSamplingSizeForm);
        }
    }
    g_Interval.store(interval, std::memory_order_relaxed);
    setHeapSamplingInterval(interval);
}

jint heapSamplingInterval() {
    return g_Interval.load(std::memory_order_relaxed);
}
