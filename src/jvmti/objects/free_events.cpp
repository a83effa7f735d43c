// Each free is delivered inside a TFreeDelivery, which counts it once the
// agent has it.
#include "jvmti/objects/free_events.h"

#include "jvmti/event_control.h"
#include "jvmti/objects/pending_frees.h"
#include "jvmti/objects/tag_ids.h"

void JNICALL onObjectFree(jvmtiEnv*, jlong tag) {
    TFreeDelivery delivery(tag);
    JVMPI_Event event{};
    event.event_type = JVMPI_EVENT_OBJECT_FREE;
    event.u.obj_free.obj_id = idOfTag(tag);
    deliverIfWanted(event);
}
