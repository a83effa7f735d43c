// Only what the mapped JVMPI calls and events need. Capabilities that slow
// the JVM down (single stepping, method entry and exit, field watches,
// local variables) are never asked for.
#include "jvmti/capabilities.h"

#include "jvmti/host_state.h"
#include "jvmti/host_warning.h"

namespace {
struct TCapability {
    const char* name;
    const char* loss;  // what the reports lack without it, for the one line that says so
    void (*set)(jvmtiCapabilities&);
    bool (*isSet)(const jvmtiCapabilities&);
};

// Bit-fields cannot be named by member pointers, so each is set by hand.
// The table is laid out by hand too, one capability to an entry and its
// loss on the lines below its name; clang-format would break each entry
// where its own length falls.
// clang-format off
#define QUARNEL_CAPABILITY(name, loss)                         \
    {#name, loss, [](jvmtiCapabilities& c) { c.name = 1; },    \
     [](const jvmtiCapabilities& c) { return c.name != 0; }}

// HotSpot gives can_suspend and can_generate_sampled_object_alloc_events to
// one agent only (a debugger's JDWP agent takes can_suspend); the others it
// gives to all, but another JVM may not.
const TCapability kWanted[] = {
    QUARNEL_CAPABILITY(can_tag_objects,
        "classes and objects get no ids, so no method in the CPU samples is named and no object is "
        "tracked"),
    QUARNEL_CAPABILITY(can_generate_object_free_events,
        "no object is seen to die, so heap.txt and sites/ count every object allocated"),
    QUARNEL_CAPABILITY(can_generate_sampled_object_alloc_events,
        "no allocation is seen, so heap.txt and sites/ stay empty"),
    QUARNEL_CAPABILITY(can_get_source_file_name,
        "classes are known without their source file, which no report shows"),
    QUARNEL_CAPABILITY(can_get_line_numbers,
        "no source line is known, so the CPU samples and the methods show none"),
    QUARNEL_CAPABILITY(can_suspend,
        "the CPU sampler walks other threads' stacks without suspending them, which loses nothing: "
        "each walk is consistent by itself"),
    QUARNEL_CAPABILITY(can_get_current_thread_cpu_time,
        "the CPU milliseconds of the sampling report are all 0"),
    QUARNEL_CAPABILITY(can_generate_monitor_events,
        "no monitor wait is seen, so the monitor-wait lines are not printed"),
    QUARNEL_CAPABILITY(can_generate_native_method_bind_events,
        "the heap reports do not first take in the frees the JVM holds back, so they may count "
        "objects that died in the last seconds"),
    QUARNEL_CAPABILITY(can_generate_vm_object_alloc_events,
        "on JDK 20 and later, objects made by Object.clone in interpreted or C1 code keep no id, so "
        "they are not tracked"),
    QUARNEL_CAPABILITY(can_generate_garbage_collection_events,
        "the heap reports cannot tell that a collection ended, so they may count objects that died "
        "in the last seconds"),
};
// clang-format on
#undef QUARNEL_CAPABILITY
}  // namespace

bool addHostCapabilities() {
    jvmtiCapabilities potential{};
    if (g_HostJvmti->GetPotentialCapabilities(&potential) != JVMTI_ERROR_NONE) return false;
    jvmtiCapabilities wanted{};
    for (const TCapability& capability : kWanted) {
        if (capability.isSet(potential)) {
            capability.set(wanted);
        } else {
            hostWarning("this JVM cannot give %s: %s", capability.name, capability.loss);
        }
    }
    return g_HostJvmti->AddCapabilities(&wanted) == JVMTI_ERROR_NONE;
}
