// Small helpers for the heap tests: classes loaded into the agent, objects
// allocated from a scripted stack, and a look at the live-object table.
#ifndef QUARNEL_TESTS_HEAP_SCENARIO_H
#define QUARNEL_TESTS_HEAP_SCENARIO_H

#include <string>
#include <vector>

#include "heap/instance_table.h"
#include "sim_jvm.h"

namespace heap {

// The id of the n-th object of a test, clear of the ids its classes use.
inline jobjectID object(uintptr_t n) {
    return sim::objectId(100 + n);
}

// A CLASS_LOAD of `name` under `classId`, with methods of signature "()V".
inline void loadClass(sim::SimJvm& vm, jobjectID classId, const std::string& name,
                      const std::vector<std::pair<jmethodID, std::string>>& methods = {}) {
    std::vector<sim::MethodSpec> specs;
    for (const auto& method : methods) specs.push_back({method.first, method.second, "()V", 1, 99});
    sim::ClassLoadEvent event(classId, name, name + ".java", specs);
    vm.deliver(event.event());
}

// An OBJECT_ALLOC on `env` whose call stack is `stack`, innermost first.
inline void allocFrom(sim::SimJvm& vm, JNIEnv* env, std::vector<sim::Frame> stack, jobjectID object,
                      jobjectID classId, jint code, jint size) {
    vm.setCallTrace(env, std::move(stack));
    vm.deliverAlloc(env, object, classId, code, size);
}

// The record of a live object, or null. Only while no other thread changes the table.
inline TInstanceInfo* liveRecord(jobjectID object) QUARNEL_NO_THREAD_SAFETY_ANALYSIS {
    auto found = g_Instances.find(object);
    return found == g_Instances.end() ? nullptr : &found->second;
}

inline size_t liveCount() QUARNEL_NO_THREAD_SAFETY_ANALYSIS {
    return g_Instances.size();
}

// Whether the heap events pass the agent's gate, open from JVM_INIT_DONE to
// the shut-down flush: an object allocated now is recorded (and freed again).
inline bool heapEventsPass(sim::SimJvm& vm, JNIEnv* env) {
    const jobjectID probe = object(999999);
    vm.deliverAlloc(env, probe, sim::objectId(1), 0, 8);
    bool recorded = liveRecord(probe) != nullptr;
    vm.deliverFree(probe);
    return recorded;
}

// The methods of a record's trace, innermost first.
inline std::vector<jmethodID> traceMethods(const TInstanceInfo& record) {
    std::vector<jmethodID> methods;
    JVMPI_CallTrace trace = record.trace();
    for (jint i = 0; i < trace.num_frames; ++i) methods.push_back(trace.frames[i].method_id);
    return methods;
}

}  // namespace heap

#endif
