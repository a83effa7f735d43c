#include "agent/frontend_bridge.h"

int initCallbacks(JNIEnv*) {
    return 0;
}

void handleClassLoadHook(JNIEnv*, JVMPI_Event* event) {
    auto& hook = event->u.class_load_hook;
    hook.new_class_data = hook.class_data;
    hook.new_class_data_len = hook.class_data_len;
}

void flushFrontEnd(JNIEnv*) {}
