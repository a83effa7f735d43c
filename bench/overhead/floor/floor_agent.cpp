// The JVM's own cost of what heap tracking asks of it, without the agent:
// a JVMTI agent that does only the JVM calls of an allocation and a free.
// The overhead benchmark runs it beside the real agent, so that the
// agent's share of the cost per allocation can be told from the JVM's.
//
//   -agentpath:libquarnel_floor_agent.so=tag        every allocation reported and tagged
//   -agentpath:libquarnel_floor_agent.so=tag,stack  and its 10-frame stack taken
//   ...=tag,stack,free                              and each tagged object's death reported
//   ...=tag,envs=4                                  tags spread over 4 JVMTI environments,
//                                                   each with a tag map (and lock) of its own
//
// At the JVM's death it prints "floor: <allocations> allocations, <frees> frees".
#include <jvmti.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int kMostEnvs = 64;
jvmtiEnv* g_Jvmti = nullptr;
jvmtiEnv* g_TagEnvs[kMostEnvs];
int g_EnvCount = 1;
std::atomic<int> g_NextThread{0};
bool g_TakeStack = false;
std::atomic<long long> g_Allocations{0};
std::atomic<long long> g_Frees{0};
std::atomic<jlong> g_NextTag{1};

void JNICALL onAllocation(jvmtiEnv* jvmti, JNIEnv*, jthread, jobject object, jclass, jlong) {
    thread_local int env = g_NextThread.fetch_add(1, std::memory_order_relaxed) % g_EnvCount;
    g_TagEnvs[env]->SetTag(object, g_NextTag.fetch_add(1, std::memory_order_relaxed));
    if (g_TakeStack) {
        jvmtiFrameInfo frames[10];
        jint count = 0;
        jvmti->GetStackTrace(nullptr, 0, 10, frames, &count);
    }
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
}

void JNICALL onFree(jvmtiEnv*, jlong) {
    g_Frees.fetch_add(1, std::memory_order_relaxed);
}

void JNICALL onDeath(jvmtiEnv*, JNIEnv*) {
    std::fprintf(stderr, "floor: %lld allocations, %lld frees\n", g_Allocations.load(), g_Frees.load());
}
}  // namespace

extern "C" JNIEXPORT jint JNICALL Agent_OnLoad(JavaVM* vm, char* options, void*) {
    if (vm->GetEnv(reinterpret_cast<void**>(&g_Jvmti), JVMTI_VERSION_11) != JNI_OK) return JNI_ERR;
    const char* given = options ? options : "";
    g_TakeStack = std::strstr(given, "stack") != nullptr;
    bool frees = std::strstr(given, "free") != nullptr;

    const char* envs = std::strstr(given, "envs=");
    if (envs) g_EnvCount = std::max(1, std::min(kMostEnvs, std::atoi(envs + 5)));

    jvmtiCapabilities capabilities{};
    capabilities.can_generate_sampled_object_alloc_events = 1;
    capabilities.can_tag_objects = 1;
    capabilities.can_generate_object_free_events = frees ? 1 : 0;
    if (g_Jvmti->AddCapabilities(&capabilities) != JVMTI_ERROR_NONE) return JNI_ERR;
    g_TagEnvs[0] = g_Jvmti;
    jvmtiCapabilities tagging{};
    tagging.can_tag_objects = 1;
    tagging.can_generate_object_free_events = frees ? 1 : 0;
    jvmtiEventCallbacks freeing{};
    freeing.ObjectFree = onFree;
    for (int i = 1; i < g_EnvCount; ++i) {
        if (vm->GetEnv(reinterpret_cast<void**>(&g_TagEnvs[i]), JVMTI_VERSION_11) != JNI_OK) return JNI_ERR;
        if (g_TagEnvs[i]->AddCapabilities(&tagging) != JVMTI_ERROR_NONE) return JNI_ERR;
        g_TagEnvs[i]->SetEventCallbacks(&freeing, sizeof freeing);
        if (frees) g_TagEnvs[i]->SetEventNotificationMode(JVMTI_ENABLE, JVMTI_EVENT_OBJECT_FREE, nullptr);
    }

    jvmtiEventCallbacks callbacks{};
    callbacks.SampledObjectAlloc = onAllocation;
    callbacks.ObjectFree = onFree;
    callbacks.VMDeath = onDeath;
    g_Jvmti->SetEventCallbacks(&callbacks, sizeof callbacks);
    g_Jvmti->SetHeapSamplingInterval(0);
    g_Jvmti->SetEventNotificationMode(JVMTI_ENABLE, JVMTI_EVENT_SAMPLED_OBJECT_ALLOC, nullptr);
    g_Jvmti->SetEventNotificationMode(JVMTI_ENABLE, JVMTI_EVENT_VM_DEATH, nullptr);
    if (frees) g_Jvmti->SetEventNotificationMode(JVMTI_ENABLE, JVMTI_EVENT_OBJECT_FREE, nullptr);
    return JNI_OK;
}
