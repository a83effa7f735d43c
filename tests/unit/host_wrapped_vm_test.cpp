// The VM the agent starts on answers JVMPI with the host's table and hands
// everything else to the real VM.
#include <gtest/gtest.h>

#include "jvmti/wrapped_vm.h"

namespace {
// A stand-in for the real VM that records what reaches it.
struct TRealVmCalls {
    // Overwritten by each call, so a check sees the VM passed to the latest one.
    JavaVM* vm = nullptr;
    // Set only by realGetEnv; 0 means GetEnv has not reached the real VM since the last reset.
    jint version = 0;
    int attaches = 0, detaches = 0, destroys = 0, daemonAttaches = 0;
};
TRealVmCalls g_Calls;
// Only its address matters: it marks an env that came from the real VM.
int g_RealEnv;

jint JNICALL realGetEnv(JavaVM* vm, void** env, jint version) {
    g_Calls.vm = vm;
    g_Calls.version = version;
    *env = &g_RealEnv;
    return JNI_OK;
}
jint JNICALL realAttach(JavaVM* vm, void**, void*) {
    g_Calls.vm = vm;
    // The comma operator counts the call first, then returns JNI_OK.
    return ++g_Calls.attaches, JNI_OK;
}
jint JNICALL realDetach(JavaVM* vm) {
    g_Calls.vm = vm;
    return ++g_Calls.detaches, JNI_OK;
}
jint JNICALL realDestroy(JavaVM* vm) {
    g_Calls.vm = vm;
    return ++g_Calls.destroys, JNI_OK;
}
jint JNICALL realAttachDaemon(JavaVM* vm, void**, void*) {
    g_Calls.vm = vm;
    return ++g_Calls.daemonAttaches, JNI_OK;
}

// The order is fixed by JNI's invocation table: three reserved slots, then destroy, attach,
// detach, GetEnv and daemon attach.
const JNIInvokeInterface_ kRealFunctions = {nullptr,    nullptr,    nullptr,    realDestroy,
                                            realAttach, realDetach, realGetEnv, realAttachDaemon};
JavaVM g_RealVmForTest{&kRealFunctions};
}  // namespace

TEST(HostWrappedVm, JvmpiComesFromTheHostAndAllElseFromTheRealVm) {
    JVMPI_Interface table{};
    JavaVM* wrapped = wrapVm(&g_RealVmForTest, &table);
    ASSERT_NE(&g_RealVmForTest, wrapped);
    // Cleared after wrapping, so that only calls made through the wrapper are counted.
    g_Calls = {};

    void* env = nullptr;
    EXPECT_EQ(JNI_OK, wrapped->GetEnv(&env, JVMPI_VERSION_1));
    EXPECT_EQ(&table, env);
    EXPECT_EQ(0, g_Calls.version) << "the real VM was asked for JVMPI";
    EXPECT_EQ(JNI_EVERSION, wrapped->GetEnv(&env, JVMPI_VERSION_1_2));
    // env still held the table from the first request, so the refused version must have
    // overwritten it with null.
    EXPECT_EQ(nullptr, env);

    EXPECT_EQ(JNI_OK, wrapped->GetEnv(&env, JNI_VERSION_1_2));
    EXPECT_EQ(&g_RealEnv, env);
    // Unlike the JVMPI requests, a JNI version is passed on unchanged.
    EXPECT_EQ(JNI_VERSION_1_2, g_Calls.version);

    void* attached = nullptr;
    wrapped->AttachCurrentThread(&attached, nullptr);
    wrapped->AttachCurrentThreadAsDaemon(&attached, nullptr);
    wrapped->DetachCurrentThread();
    wrapped->DestroyJavaVM();
    EXPECT_EQ(1, g_Calls.attaches);
    EXPECT_EQ(1, g_Calls.daemonAttaches);
    EXPECT_EQ(1, g_Calls.detaches);
    EXPECT_EQ(1, g_Calls.destroys);
    EXPECT_EQ(&g_RealVmForTest, g_Calls.vm) << "a call reached the real VM with the wrapper as its VM";
}
