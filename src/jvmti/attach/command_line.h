// The option string of a load into a running JVM: the command it gives the
// agent. The first load starts the agent; every later load of the library
// brings a command to the agent already there.
//
//   [start,]<mask>,<depth>,<sampling>[,key=value...]   start (or start again)
//   dump[,collect][,<dir>]   write every report now
//   stop[,collect][,<dir>]   write every report, then stop profiling
//   status[,quiet]           say what is on
//
// A dump or stop counts the heap as the last collection left it, unless
// collect asks for a full collection first (a folder named collect is
// given as ./collect).
//
// The keys of a start are the front end's settings, out, interval, keep and
// service, and the host's own heapSampling=<size> (objects/heap_sampling.h),
// which the start-up option string takes too, and client=<pid>, the process
// of the tool whose profile this start begins (quarnel profile), which the
// status names. A value holds no comma; a
// folder may (it is the rest of the line).
#ifndef QUARNEL_JVMTI_ATTACH_COMMAND_LINE_H
#define QUARNEL_JVMTI_ATTACH_COMMAND_LINE_H

#include <string>

enum class ECommand { Start, Dump, Stop, Status, Bad };

struct TCommand {
    ECommand kind = ECommand::Bad;
    std::string options;    // Start: "<mask>,<depth>,<sampling>", each as a plain number
    std::string settings;   // Start: the key=value fields, joined by ","
    std::string directory;  // Dump, Stop: "" for the configured one
    bool collect = false;   // Dump, Stop: a full collection before the heap is counted
    bool quiet = false;     // Status
    std::string error;      // Bad: what is wrong, for the one line that says so
};

TCommand parseCommand(const std::string& text);

extern const char kClientKey[];  // "client"

// The start-up option string split into the agent's own fields and the
// front end's key=value settings (both joined by ","); a field that is no
// known setting stays with the agent's, which read it as they always did.
void splitStartupOptions(const std::string& options, std::string* agentFields, std::string* settings);

// Takes every key=value field of this key out of settings (fields joined by
// ","), and gives the last one's value; "" when there is none.
std::string takeSetting(std::string* settings, const std::string& key);

#endif
