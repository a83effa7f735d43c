/*
 * Turns a copy of the profiling state, the counts and the front end's own words into text: one
 * sentence for a person, one row of fields for a tool. Both forms take the same values and leave
 * out the parts that do not apply.
 */
#include "jvmti/attach/status_line.h"

#include <time.h>

#include "agent/startup.h"

std::string localTime(int64_t millis) {
    // Cut, not rounded: 1999 ms gives second 1.
    time_t seconds = static_cast<time_t>(millis / 1000);
    tm local{};
    // Fills the caller's own struct, unlike localtime, whose shared buffer another thread could
    // overwrite.
    localtime_r(&seconds, &local);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string whatIsOn(const std::string& options) {
    // Goes through the agent's option parser, so the mask is not picked apart a second time here.
    TAgentOptions parsed = parseOptions(splitOptions(options));
    std::string words;
    auto add = [&words](const char* what) { words += (words.empty() ? "" : ", ") + std::string(what); };
    if (parsed.sampling) add("CPU sampling");
    if (parsed.eventMask & kHeapBit) add("heap tracking");
    if (parsed.eventMask & kHookBit) add("class hook");
    if (parsed.eventMask & kMonitorBit) add("monitor waits");
    return words.empty() ? "nothing" : words;
}

std::string statusLine(const TProfilingState& state, const TProfilingCounts& counts,
                       const std::string& frontEndText) {
    // With heapSampling 4096 and 56 objects the count reads "56 sampled live objects (one about
    // every 4096 bytes allocated)"; with 0 it is plainly "56 live objects".
    std::string line = std::string("Quarnel: ") + (state.running ? "running" : "stopped") + " since " +
                       localTime(state.sinceMillis) + (state.byAttach ? " (attached)" : "") + ", options " +
                       state.options + " (" + whatIsOn(state.options) + "): " + std::to_string(counts.samples) +
                       " samples, " + std::to_string(counts.liveObjects) +
                       (state.heapSampling > 0 ? " sampled live objects (one about every " +
                                                     std::to_string(state.heapSampling) + " bytes allocated)"
                                               : " live objects");
    // The client outlives a stop in the state, so running is tested too: a stopped profile is not
    // reported as that tool's.
    if (state.running && !state.client.empty()) line += "; a quarnel profile's, pid " + state.client;
    if (!frontEndText.empty()) line += "; " + frontEndText;
    return line;
}

std::string statusFields(const TProfilingState& state, const TProfilingCounts& counts,
                         const std::string& frontEndFields) {
    // The options hold commas themselves, which is why the fields are joined by ";".
    std::string fields = std::string("state=") + (state.running ? "running" : "stopped") +
                         ";since=" + std::to_string(state.sinceMillis) + ";options=" + state.options +
                         ";loaded=" + (state.byAttach ? "attach" : "startup") +
                         ";samples=" + std::to_string(counts.samples) +
                         ";live=" + std::to_string(counts.liveObjects);
    // Left out when 0, so a missing key means that every allocation is tracked.
    if (state.heapSampling > 0) fields += ";heapSampling=" + std::to_string(state.heapSampling);
    if (state.running && !state.client.empty()) fields += ";client=" + state.client;
    if (!frontEndFields.empty()) fields += ";" + frontEndFields;
    return fields;
}
