// Each free is delivered inside a TFreeDelivery, which counts it once the
// agent has it.
#include "jvmti/objects/free_events.h"

#include <atomic>

#include "jvmti/event_control.h"
#include "jvmti/host_state.h"
#include "jvmti/monotonic_clock.h"
#include "jvmti/objects/allocation_tag_maps.h"
#include "jvmti/objects/pending_frees.h"
#include "jvmti/objects/tag_ids.h"

namespace {
enum class EFreesSwitch { NotYet, On, Refused };
std::atomic<EFreesSwitch> g_FreesSwitch{EFreesSwitch::NotYet};
std::atomic<bool> g_FreesSwitchTaken{false};
}  // namespace

void JNICALL onObjectFree(jvmtiEnv*, jlong tag) {
    TFreeDelivery delivery(tag);
    JVMPI_Event event{};
    event.event_type = JVMPI_EVENT_OBJECT_FREE;
    event.u.obj_free.obj_id = idOfTag(tag);
    deliverIfWanted(event);
}

bool enableObjectFrees() {
    // Whoever comes second (the agent enables its events from one thread at
    // a time) waits for the first one's outcome rather than switching again.
    if (g_FreesSwitchTaken.exchange(true, std::memory_order_acq_rel)) {
        while (g_FreesSwitch.load(std::memory_order_acquire) == EFreesSwitch::NotYet) pauseNs(1'000'000);
        return g_FreesSwitch.load(std::memory_order_acquire) == EFreesSwitch::On;
    }
    bool on = g_HostJvmti->SetEventNotificationMode(JVMTI_ENABLE, JVMTI_EVENT_OBJECT_FREE, nullptr) ==
              JVMTI_ERROR_NONE;
    if (on) enableAllocationTagFrees();
    g_FreesSwitch.store(on ? EFreesSwitch::On : EFreesSwitch::Refused, std::memory_order_release);
    return on;
}
