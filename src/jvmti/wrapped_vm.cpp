// Every call but JVMPI's GetEnv goes to the host's real VM, g_RealVm.
#include "jvmti/wrapped_vm.h"

#include "jvmti/host_state.h"

namespace {
JVMPI_Interface* g_Table = nullptr;

jint JNICALL destroyJavaVm(JavaVM*) {
    return g_RealVm->DestroyJavaVM();
}

jint JNICALL attachCurrentThread(JavaVM*, void** env, void* args) {
    return g_RealVm->AttachCurrentThread(env, args);
}

jint JNICALL detachCurrentThread(JavaVM*) {
    return g_RealVm->DetachCurrentThread();
}

jint JNICALL getEnv(JavaVM*, void** env, jint version) {
    // Answered before the real VM is asked, since this version must yield the host's table. With
    // no table set, the caller gets a null env and JNI_EVERSION.
    if (version == JVMPI_VERSION_1) {
        *env = g_Table;
        return g_Table ? JNI_OK : JNI_EVERSION;
    }
    // The later JVMPI versions are not offered.
    if (version == JVMPI_VERSION_1_1 || version == JVMPI_VERSION_1_2) {
        *env = nullptr;
        return JNI_EVERSION;
    }
    return g_RealVm->GetEnv(env, version);
}

jint JNICALL attachCurrentThreadAsDaemon(JavaVM*, void** env, void* args) {
    return g_RealVm->AttachCurrentThreadAsDaemon(env, args);
}

// Filled by position: three reserved slots, then the five calls in the order the JNI invocation
// interface fixes. Swapping two would send callers to the wrong function.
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
    // Must be set before the wrapper is used, because the forwarding functions call through it
    // without a null test.
    g_RealVm = real;
    g_Table = table;
    return &g_WrappedVm;
}
