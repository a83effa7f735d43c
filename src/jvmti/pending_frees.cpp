#include "jvmti/pending_frees.h"

#include <jvmti.h>

#include "jvmti/event_control.h"
#include "jvmti/host_state.h"

void flushPendingFrees() {
    if (!agentWants(JVMPI_EVENT_OBJECT_FREE) || g_HostDead.load(std::memory_order_acquire)) return;
    g_HostJvmti->SetEventNotificationMode(JVMTI_ENABLE, JVMTI_EVENT_OBJECT_FREE, nullptr);
}
