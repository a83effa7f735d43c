// A JVMPI event is enabled by flag; the JVMTI events behind it are switched
// with it, so the JVM does no work for events the agent does not want. VM
// life and thread events are always on: the host needs them for itself, as
// it needs NativeMethodBind to bind the heap reports to its wrappers. Every
// JVMTI event the host switches, for the agent or for itself, is switched
// here.
#include "jvmti/event_control.h"

#include <jvmti.h>

#include <atomic>
#include <initializer_list>

#include "jvmti/host_state.h"
#include "jvmti/objects/free_events.h"
#include "jvmti/objects/heap_sampling.h"

namespace {
constexpr jint kEventSlots = JVMPI_MAX_EVENT_TYPE_VAL + 1;
std::atomic<bool> g_AgentWants[kEventSlots];

// The JVMTI event behind a JVMPI event, or 0 when the host has none to
// switch (the event is always on, or never happens).
jvmtiEvent jvmtiEventFor(jint eventType) {
    switch (eventType) {
        case JVMPI_EVENT_CLASS_LOAD:
            return JVMTI_EVENT_CLASS_PREPARE;
        case JVMPI_EVENT_CLASS_LOAD_HOOK:
            return JVMTI_EVENT_CLASS_FILE_LOAD_HOOK;
        case JVMPI_EVENT_OBJECT_ALLOC:
            return JVMTI_EVENT_SAMPLED_OBJECT_ALLOC;
        case JVMPI_EVENT_OBJECT_FREE:
            return JVMTI_EVENT_OBJECT_FREE;
        case JVMPI_EVENT_MONITOR_WAIT:
            return JVMTI_EVENT_MONITOR_WAIT;
        case JVMPI_EVENT_MONITOR_WAITED:
            return JVMTI_EVENT_MONITOR_WAITED;
        default:
            return static_cast<jvmtiEvent>(0);
    }
}

bool offered(jint eventType) {
    switch (eventType) {
        case JVMPI_EVENT_JVM_INIT_DONE:
        case JVMPI_EVENT_JVM_SHUT_DOWN:
        case JVMPI_EVENT_THREAD_START:
        case JVMPI_EVENT_THREAD_END:
        // Tags never move: OBJECT_MOVE is accepted and never raised.
        case JVMPI_EVENT_OBJECT_MOVE:
            return true;
        default:
            return jvmtiEventFor(eventType) != 0;
    }
}

bool setMode(jvmtiEvent event, bool on) {
    return g_HostJvmti->SetEventNotificationMode(on ? JVMTI_ENABLE : JVMTI_DISABLE, event, nullptr) ==
           JVMTI_ERROR_NONE;
}

jint switchEvent(jint eventType, bool on) {
    if (eventType < 0 || eventType >= kEventSlots || !offered(eventType)) return JVMPI_NOT_AVAILABLE;
    jvmtiEvent behind = jvmtiEventFor(eventType);
    // The interval (0, every allocation, unless heap sampling was asked for)
    // is set before the event is on, so no thread ever picks a sample point
    // from the JVM's default interval.
    if (on && eventType == JVMPI_EVENT_OBJECT_ALLOC) g_HostJvmti->SetHeapSamplingInterval(heapSamplingInterval());
    // ObjectFree, once on, stays on: switching it again can hang the JVM
    // (free_events.h); the agent's flag alone says whether frees are wanted.
    if (eventType == JVMPI_EVENT_OBJECT_FREE) {
        if (on && !enableObjectFrees()) return JVMPI_FAIL;
    } else if (behind != 0 && !setMode(behind, on)) {
        return JVMPI_FAIL;
    }
    g_AgentWants[eventType].store(on, std::memory_order_release);
    return JVMPI_SUCCESS;
}
}  // namespace

jint hostEnableEvent(jint eventType, void*) {
    return switchEvent(eventType, true);
}

jint hostDisableEvent(jint eventType, void*) {
    return switchEvent(eventType, false);
}

bool agentWants(jint eventType) {
    return eventType >= 0 && eventType < kEventSlots &&
           g_AgentWants[eventType].load(std::memory_order_acquire);
}

void deliverEvent(JVMPI_Event& event) {
    // Written by the agent before it enables any event; the acquire load of
    // the event's flag (or the agent's own call, for requested events)
    // orders this read after that write.
    void (*notify)(JVMPI_Event*) = g_HostInterface.NotifyEvent;
    if (notify) notify(&event);
}

void deliverIfWanted(JVMPI_Event& event) {
    if (agentWants(event.event_type)) deliverEvent(event);
}

void deliverThreadEvent(jint eventType, JNIEnv* env) {
    JVMPI_Event event{};
    event.event_type = eventType;
    event.env_id = env;
    deliverIfWanted(event);
}

void enableHostEvents() {
    for (jvmtiEvent event : {JVMTI_EVENT_VM_INIT, JVMTI_EVENT_VM_DEATH, JVMTI_EVENT_THREAD_START,
                             JVMTI_EVENT_THREAD_END, JVMTI_EVENT_NATIVE_METHOD_BIND})
        setMode(event, true);
}

bool enableClassLoadForWalks() {
    return setMode(JVMTI_EVENT_CLASS_LOAD, true);
}

void enableCollectionEnds() {
    setMode(JVMTI_EVENT_GARBAGE_COLLECTION_FINISH, true);
}

bool enableCloneAllocations() {
    return setMode(JVMTI_EVENT_VM_OBJECT_ALLOC, true);
}

void disableAllocationsForExit() {
    setMode(JVMTI_EVENT_SAMPLED_OBJECT_ALLOC, false);
    setMode(JVMTI_EVENT_VM_OBJECT_ALLOC, false);
}
