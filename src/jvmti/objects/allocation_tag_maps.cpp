#include "jvmti/objects/allocation_tag_maps.h"

#include <atomic>

#include "jvmti/host_state.h"
#include "jvmti/objects/free_events.h"
#include "jvmti/objects/tag_ids.h"

namespace {
// Four maps took the JVM's own cost of tagging and reporting every object
// of four allocating threads from 59-70 s to 35 s for 24 million objects;
// sixteen gave no more. Each map is walked at exit, so fewer are better.
constexpr int kMaps = 4;

jvmtiEnv* g_Maps[kMaps] = {};
std::atomic<int> g_MapCount{1};
std::atomic<unsigned> g_NextThread{0};

int ownMap() {
    thread_local int map = static_cast<int>(g_NextThread.fetch_add(1, std::memory_order_relaxed) %
                                            static_cast<unsigned>(allocationTagMapCount()));
    return map;
}

bool makeMap(JavaVM* vm, bool frees, jvmtiEnv** made) {
    void* env = nullptr;
    if (vm->GetEnv(&env, JVMTI_VERSION_11) != JNI_OK || !env) return false;
    auto* jvmti = static_cast<jvmtiEnv*>(env);
    jvmtiCapabilities wanted{};
    wanted.can_tag_objects = 1;
    wanted.can_generate_object_free_events = frees ? 1 : 0;
    jvmtiEventCallbacks callbacks{};
    callbacks.ObjectFree = onObjectFree;
    if (jvmti->AddCapabilities(&wanted) != JVMTI_ERROR_NONE ||
        jvmti->SetEventCallbacks(&callbacks, sizeof callbacks) != JVMTI_ERROR_NONE) {
        jvmti->DisposeEnvironment();
        return false;
    }
    *made = jvmti;
    return true;
}
}  // namespace

void prepareAllocationTagMaps(JavaVM* vm, bool everyAllocation) {
    g_Maps[0] = g_HostJvmti;
    if (!everyAllocation) return;
    jvmtiCapabilities held{};
    if (g_HostJvmti->GetCapabilities(&held) != JVMTI_ERROR_NONE || !held.can_tag_objects) return;
    int count = 1;
    while (count < kMaps && makeMap(vm, held.can_generate_object_free_events != 0, &g_Maps[count])) ++count;
    g_MapCount.store(count, std::memory_order_release);
}

int allocationTagMapCount() {
    return g_MapCount.load(std::memory_order_acquire);
}

jvmtiEnv* allocationTagMap(int index) {
    return index == 0 ? g_HostJvmti : g_Maps[index];
}

TAllocationTag newAllocationTag() {
    int map = ownMap();
    // The next number of the one counter, times the maps, plus the map: a
    // tag tells its map, and tags still grow in the order they are made.
    jlong number = numberOfTag(newTag(kAllocationTagCode)) * allocationTagMapCount() + map;
    return {allocationTagOfNumber(number), allocationTagMap(map)};
}

jvmtiEnv* mapOfAllocationTag(jlong tag) {
    return allocationTagMap(static_cast<int>(numberOfTag(tag) % allocationTagMapCount()));
}

void enableAllocationTagFrees() {
    for (int map = 1; map < allocationTagMapCount(); ++map)
        g_Maps[map]->SetEventNotificationMode(JVMTI_ENABLE, JVMTI_EVENT_OBJECT_FREE, nullptr);
}
