// Only what the mapped JVMPI calls and events need. Capabilities that slow
// the JVM down (single stepping, method entry and exit, field watches,
// local variables) are never asked for.
#include "jvmti/capabilities.h"

#include <cstdio>
#include <string>

#include "jvmti/host_state.h"

// Bit-fields cannot be named by member pointers, so each is set by hand.
#define QUARNEL_CAPABILITY(name)                                                             \
    {                                                                                        \
#name, [](jvmtiCapabilities &                                                        \
                  c) { c.name = 1; }, [](const jvmtiCapabilities& c) { return c.name != 0; } \
    }

namespace {
struct TCapability {
    const char* name;
    void (*set)(jvmtiCapabilities&);
    bool (*isSet)(const jvmtiCapabilities&);
};

const TCapability kWanted[] = {
    QUARNEL_CAPABILITY(can_tag_objects),
    QUARNEL_CAPABILITY(can_generate_object_free_events),
    QUARNEL_CAPABILITY(can_generate_sampled_object_alloc_events),
    QUARNEL_CAPABILITY(can_get_source_file_name),
    QUARNEL_CAPABILITY(can_get_line_numbers),
    QUARNEL_CAPABILITY(can_suspend),
    QUARNEL_CAPABILITY(can_get_current_thread_cpu_time),
    QUARNEL_CAPABILITY(can_generate_monitor_events),
    QUARNEL_CAPABILITY(can_generate_native_method_bind_events),
    QUARNEL_CAPABILITY(can_generate_garbage_collection_events),
};
}  // namespace

#undef QUARNEL_CAPABILITY

bool addHostCapabilities() {
    jvmtiCapabilities potential{};
    if (g_HostJvmti->GetPotentialCapabilities(&potential) != JVMTI_ERROR_NONE) return false;
    jvmtiCapabilities wanted{};
    std::string missing;
    for (const TCapability& capability : kWanted) {
        if (capability.isSet(potential)) {
            capability.set(wanted);
        } else {
            missing += missing.empty() ? "" : ", ";
            missing += capability.name;
        }
    }
    if (!missing.empty()) {
        std::fprintf(stderr, "Quarnel: this JVM cannot give %s; what needs it stays silent\n",
                     missing.c_str());
        std::fflush(stderr);
    }
    return g_HostJvmti->AddCapabilities(&wanted) == JVMTI_ERROR_NONE;
}
