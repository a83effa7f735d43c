// Agent start-up: what JVM_OnLoad does.
#ifndef QUARNEL_AGENT_STARTUP_H
#define QUARNEL_AGENT_STARTUP_H

#include <cstdint>
#include <string>
#include <vector>

#include "jvm/jvmpi.h"

// The bits of the option string's event mask.
constexpr int kHookBit = 0x1;
constexpr int kHeapBit = 0x2;
constexpr int kMonitorBit = 0x4;

struct TAgentOptions {
    int eventMask = 0;
    int sitesLevel = 10;
    bool sampling = false;
};

// The fields of an option string, split at ",".
std::vector<std::string> splitOptions(const std::string& options);

// Reads the fields as event mask, trace depth and sampling switch, each a
// number read like atoi, one beyond the range of int as the nearest int.
TAgentOptions parseOptions(const std::vector<std::string>& fields);

// The deepest allocation trace kept; a deeper one asked for is cut to it,
// with a note on standard error.
constexpr int kMaxSitesLevel = 64;

// The body of JVM_OnLoad: 0 when the agent is installed. Ends the process
// with status 1 when no option string is given.
jint startAgent(JavaVM* vm, const char* options);

// The mean interval in bytes at which the host reports allocations (0: every
// one); the heap reports weigh each recorded object by it. Called before the
// first allocation of a profile is delivered.
void setHeapSamplingInterval(int64_t bytes);

// The depth asked for, cut to kMaxSitesLevel with a note.
int cappedSitesLevel(int requested);

// Switches on the events of the option string's mask (and those the agent
// always needs).
void enableEvents(int mask);

// Starts the sampler thread, once.
void startSampler();
void resetSamplerStartForTests();

// The name and priority of the sampler thread.
extern const char* const kSamplerThreadName;
constexpr jint kSamplerThreadPriority = JVMPI_MAXIMUM_PRIORITY;

#endif
