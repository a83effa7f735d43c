#include "jvmti/class_file_hook.h"

#include "jvmti/event_control.h"
#include "jvmti/host_state.h"

namespace {
void* allocateForJvm(unsigned int size) {
    unsigned char* memory = nullptr;
    if (g_HostJvmti->Allocate(static_cast<jlong>(size), &memory) != JVMTI_ERROR_NONE) return nullptr;
    return memory;
}
}  // namespace

void JNICALL onClassFileLoadHook(jvmtiEnv*, JNIEnv* env, jclass beingRedefined, jobject, const char*, jobject,
                                 jint length, const unsigned char* data, jint* newLength,
                                 unsigned char** newData) {
    // JVMPI hooked loading only; a redefinition by some other agent passes.
    if (beingRedefined || !agentWants(JVMPI_EVENT_CLASS_LOAD_HOOK)) return;
    JVMPI_Event event{};
    event.event_type = JVMPI_EVENT_CLASS_LOAD_HOOK;
    event.env_id = env;
    auto& hook = event.u.class_load_hook;
    hook.class_data = const_cast<unsigned char*>(data);
    hook.class_data_len = length;
    hook.new_class_data = hook.class_data;
    hook.new_class_data_len = length;
    hook.malloc_f = allocateForJvm;
    deliverEvent(event);
    // Left as it was, the class loads unchanged; JVMTI wants no output then.
    if (hook.new_class_data && hook.new_class_data != data) {
        *newData = hook.new_class_data;
        *newLength = hook.new_class_data_len;
    }
}
