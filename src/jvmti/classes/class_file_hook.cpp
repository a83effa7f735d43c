#include "jvmti/classes/class_file_hook.h"

#include <cstring>

#include "jvmti/event_control.h"
#include "jvmti/host_state.h"
#include "jvmti/stacks/callback_walks.h"

namespace {
void* allocateForJvm(unsigned int size) {
    unsigned char* memory = nullptr;
    if (g_HostJvmti->Allocate(static_cast<jlong>(size), &memory) != JVMTI_ERROR_NONE) return nullptr;
    return memory;
}

bool sameBytes(const unsigned char* data, jint length, const unsigned char* other, jint otherLength) {
    return length == otherLength &&
           (length <= 0 || std::memcmp(data, other, static_cast<size_t>(length)) == 0);
}
}  // namespace

void JNICALL onClassFileLoadHook(jvmtiEnv*, JNIEnv* env, jclass beingRedefined, jobject, const char*, jobject,
                                 jint length, const unsigned char* data, jint* newLength,
                                 unsigned char** newData) {
    THostCallbackScope scope(env);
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
    if (!hook.new_class_data || hook.new_class_data == data) return;
    // The agent hands back a copy of every class file it leaves as it is.
    // JVMTI takes any bytes handed back for a transformation, and the JVM
    // then runs Java code (Modules.transformedByAgent) to make the class's
    // module read the unnamed modules: code that may need the very class
    // being defined, whose load then re-enters itself and fails for good
    // (ClassCircularityError, kept in the caller's constant pool). So an
    // unchanged copy is freed, and the class loads as it came.
    if (sameBytes(data, length, hook.new_class_data, hook.new_class_data_len)) {
        g_HostJvmti->Deallocate(hook.new_class_data);
        return;
    }
    *newData = hook.new_class_data;
    *newLength = hook.new_class_data_len;
}
