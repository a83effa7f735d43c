#include "jvmti/attach/commands.h"

#include <cstdio>

#include "agent/profiling_control.h"
#include "agent/startup.h"
#include "jvmti/attach/agent_properties.h"
#include "jvmti/attach/live_start.h"
#include "jvmti/attach/profiling_state.h"
#include "jvmti/attach/schedule_thread.h"
#include "jvmti/attach/status_line.h"
#include "jvmti/event_control.h"
#include "jvmti/frontend/frontend_calls.h"
#include "jvmti/frontend/run_facts.h"
#include "jvmti/host_onload.h"
#include "jvmti/host_state.h"
#include "jvmti/host_warning.h"
#include "jvmti/objects/heap_sampling.h"
#include "jvmti/objects/pending_frees.h"
#include "jvmti/objects/sampling_size.h"
#include "jvmti/threads/thread_table.h"

namespace {
bool isOk(const std::string& reply) {
    return reply.compare(0, 3, "ok ") == 0;
}

std::string currentStatus(JNIEnv* env) {
    return statusLine(profilingState(), profilingCounts(), frontEndStatusText(env));
}

// ",heapSampling=<bytes>" for a sampled heap, "" for every allocation.
std::string sampledSuffix(jint interval) {
    return interval > 0 ? ",heapSampling=" + std::to_string(interval) : "";
}

std::string startAgain(JNIEnv* env, const TCommand& given) {
    // The host's own setting is not the front end's.
    TCommand command = given;
    std::string heapSampling = takeSetting(&command.settings, kHeapSamplingKey);
    std::string client = takeSetting(&command.settings, kClientKey);
    TProfilingState state = profilingState();
    if (state.running) {
        bool sameSampling = heapSampling.empty() || parseSamplingSize(heapSampling) == heapSamplingInterval();
        if (state.options == command.options && sameSampling) return "ok " + currentStatus(env);
        return "error the agent already runs with options " + state.options + sampledSuffix(heapSamplingInterval()) +
               " (asked for " + command.options + (heapSampling.empty() ? "" : ",heapSampling=" + heapSampling) + ")";
    }
    // Each start says how its heap is sampled; without heapSampling=, as the
    // JVM's -Dqelt.trace.heapSampling says.
    chooseHeapSampling(heapSampling);
    restartProfiling(command.options.c_str());
    // A first profile without heap tracking had no use for the heap walks.
    preparePendingFrees(env);
    restartThreadCpuTimes();
    keepAgentOptions(command.options.c_str());
    publishRunFacts(env);
    // As at the first start, and for the same reason (live_start.h).
    retireAllocationBuffersIfEveryAllocation();
    frontEndProfilingStarted(env, command.settings, true);
    noteProfilingStarted(command.options, command.settings, false, heapSamplingInterval(), client);
    wakeScheduleThread();
    return "ok " + currentStatus(env);
}

// A running service's heap is counted as the last collection left it: a
// full collection stops it, for seconds on a large heap, so one is made
// only when the command asks for it.
std::string dump(JNIEnv* env, const TCommand& command) {
    bool collect = command.collect && agentWants(JVMPI_EVENT_OBJECT_ALLOC);
    if (collect) g_HostJvmti->ForceGarbageCollection();
    return frontEndDump(env, command.directory, collect);
}

// A stop after a stop has nothing to do: it is done, and it says so.
std::string stop(JNIEnv* env, const TCommand& command) {
    TProfilingState state = profilingState();
    if (!state.running) return "ok profiling was stopped already, at " + localTime(state.sinceMillis) + "; nothing written";
    std::string written = dump(env, command);
    if (!isOk(written)) return written + "; profiling goes on";
    stopProfiling();
    noteProfilingStopped();
    wakeScheduleThread();
    return written;
}

std::string status(JNIEnv* env, const TCommand& command) {
    std::string line = currentStatus(env);
    if (!command.quiet) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
    return "ok " + line;
}
}  // namespace

std::string runCommand(JNIEnv* env, const TCommand& command) {
    switch (command.kind) {
        case ECommand::Start:
            return startAgain(env, command);
        case ECommand::Dump:
            return dump(env, command);
        case ECommand::Stop:
            return stop(env, command);
        case ECommand::Status:
            return status(env, command);
        case ECommand::Bad:
            break;
    }
    return "error " + command.error;
}

jint answer(JNIEnv* env, const std::string& reply) {
    // Skips the six characters of "error " so the warning does not repeat them; a reply without
    // that prefix is printed whole. The text goes through "%s" because it may contain percent
    // signs.
    if (!isOk(reply)) hostWarning("%s", reply.c_str() + (reply.compare(0, 6, "error ") == 0 ? 6 : 0));
    // Without an env, or once the host is marked dead, no properties are touched, but the result
    // code is still returned.
    if (env && !g_HostDead.load(std::memory_order_acquire)) {
        // A load that started nothing has no status of its own to give.
        if (hostLoaded()) refreshStatus(env);
        setAgentProperty(env, "qelt.trace.reply", reply);
    }
    return isOk(reply) ? JNI_OK : JNI_ERR;
}
