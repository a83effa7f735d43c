/*
 * Collects facts about the run and stores them as Java system properties. keepAgentOptions saves
 * the option string in a global, and publishRunFacts later writes it out with the class count and
 * the sampling interval; called in the other order, an empty option string would be published.
 */
#include "jvmti/frontend/run_facts.h"

#include <jvmti.h>

#include <string>

#include "base/jni_helpers.h"
#include "jvmti/classes/class_tags.h"
#include "jvmti/event_control.h"
#include "jvmti/host_state.h"
#include "jvmti/jvmti_memory.h"
#include "jvmti/objects/heap_sampling.h"

namespace {
std::string g_AgentOptions;

// Returns -1 when JVMTI refuses, which the caller can tell from a real count and so leaves the
// property unset.
long loadedClassCount(JNIEnv* env) {
    jint count = 0;
    TJvmtiMemory<jclass> classes;
    if (g_HostJvmti->GetLoadedClasses(&count, classes.out()) != JVMTI_ERROR_NONE) return -1;
    long plain = 0;
    for (jint i = 0; i < count; ++i) {
        if (!isArrayClass(classes.get()[i])) ++plain;
        // GetLoadedClasses makes one local reference per class, so they are dropped during the
        // loop instead of piling up.
        env->DeleteLocalRef(classes.get()[i]);
    }
    return plain;
}

}  // namespace

void setSystemProperty(JNIEnv* env, const char* key, const std::string& value) {
    jclass system = env->FindClass("java/lang/System");
    jmethodID get = system ? env->GetStaticMethodID(system, "getProperties", "()Ljava/util/Properties;") : nullptr;
    jobject properties = get ? env->CallStaticObjectMethod(system, get) : nullptr;
    // This one check covers all three calls above, since a null result skips the calls after it.
    if (clearPendingException(env)) properties = nullptr;
    putProperty(env, properties, key, value);
    if (properties) env->DeleteLocalRef(properties);
    if (system) env->DeleteLocalRef(system);
}

void publishRunFacts(JNIEnv* env) {
    if (!env) return;
    long classes = loadedClassCount(env);
    if (classes >= 0) setSystemProperty(env, "qelt.trace.classesLoaded", std::to_string(classes));
    setSystemProperty(env, "qelt.trace.agentOptions", g_AgentOptions);
    // Set on every start: a profile without heap tracking must not keep an earlier profile's interval.
    jint sampling = agentWants(JVMPI_EVENT_OBJECT_ALLOC) ? heapSamplingInterval() : 0;
    setSystemProperty(env, "qelt.trace.heapSamplingBytes", std::to_string(sampling));
}

void keepAgentOptions(const char* options) {
    // A std::string cannot be assigned from a null pointer, so absent options become "".
    g_AgentOptions = options ? options : "";
}
