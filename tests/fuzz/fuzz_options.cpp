// The option string through JVM_OnLoad: any text that yields a field loads
// the agent, with the events and depth its fields ask for.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "agent/startup.h"
#include "fuzz_support.h"
#include "heap/trace_depth.h"

namespace {
// A field as the agent reads it: like atoi, out-of-range numbers saturated.
long long number(const std::string& field) {
    return std::clamp<long long>(std::strtoll(field.c_str(), nullptr, 10), INT_MIN, INT_MAX);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TInput input(data, size);
    std::string options = input.text(20000);
    std::vector<std::string> fields = splitOptions(options);
    if (fields.empty()) return 0;  // a missing option string ends the process by design
    fuzz::loadAgent(options.c_str());

    std::vector<jint> events = fuzz::jvm().enabledEvents();
    FUZZ_CHECK(events.size() >= 5);
    FUZZ_CHECK(events[0] == JVMPI_EVENT_JVM_INIT_DONE && events[3] == JVMPI_EVENT_THREAD_END);
    FUZZ_CHECK(events.back() == JVMPI_EVENT_JVM_SHUT_DOWN);
    long long mask = number(fields[0]);
    size_t expected = 5 + (mask & 1 ? 1 : 0) + (mask & 2 ? 3 : 0) + (mask & 4 ? 3 : 0);
    FUZZ_CHECK(events.size() == expected);
    long long depth = fields.size() > 1 ? number(fields[1]) : 10;
    FUZZ_CHECK(g_SitesLevel == std::min<long long>(depth, kMaxSitesLevel));
    FUZZ_CHECK(fuzz::jvm().systemThreads().size() == (fields.size() > 2 && number(fields[2]) == 1 ? 1u : 0u));
    return 0;
}
