#include "jvmti/wrapped_vm.h"

namespace {
JavaVM* g_Real = nullptr;  // the VM every call but JVMPI's goes to
JVMPI_Interface* g_Table = nullptr;

jint JNICALL destroyJavaVm(JavaVM*) {
    return g_Real->DestroyJavaVM();
}

jint JNICALL attachCurrentThread(JavaVM*, void** env, void* args) {
    return g_Real->AttachCurrentThread(env, args);
}

jint JNICALL detachCurrentThread(JavaVM*) {
    return g_Real->DetachCurrentThread();
}

jint JNICALL getEnv(JavaVM*, void** env, jint version) {
    if (version == JVMPI_VERSION_1) {
        *env = g_Table;
        return g_Table ? JNI_OK : JNI_EVERSION;
    }
    // The later JVMPI versions are not offered.
    if (version == JVMPI_VERSION_1_1 || version == JVMPI_VERSION_1_2) {
        *env = nullptr;
        return JNI_EVERSION;
    }
    return g_Real->GetEnv(env, version);
}

jint JNICALL attachCurrentThreadAsDaemon(JavaVM*, void** env, void* args) {
    return g_Real->AttachCurrentThreadAsDaemon(env, args);
}

const JNIInvokeInterface_ kWrappedFunctions = {
    nullptr,
    nullptr,
    nullptr,
    destroyJavaVm,
    attachCurrentThread,
    detachCurrentThread,
    getEnv,
    attachCurrentThreadAsDaemon,
};

JavaVM g_WrappedVm{&kWrappedFunctions};
}  // namespace

JavaVM* wrapVm(JavaVM* real, JVMPI_Interface* table) {
    g_Real = real;
    g_Table = table;
    return &g_WrappedVm;
}
