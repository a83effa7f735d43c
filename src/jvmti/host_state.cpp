// Every global of the host layer that other files share is defined here.
#include "jvmti/host_state.h"

jvmtiEnv* g_HostJvmti = nullptr;
JavaVM* g_RealVm = nullptr;
JVMPI_Interface g_HostInterface{};
std::atomic<bool> g_HostLive{false};
std::atomic<bool> g_HostInitDelivered{false};
std::atomic<bool> g_HostDead{false};

JNIEnv* hostCurrentEnv() {
    void* env = nullptr;
    if (!g_RealVm || g_RealVm->GetEnv(&env, JNI_VERSION_1_2) != JNI_OK) return nullptr;
    return static_cast<JNIEnv*>(env);
}
