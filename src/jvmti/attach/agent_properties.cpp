/*
 * Reads and writes single entries of the JVM's agent Properties object, fetched anew through JNI
 * on each call and released afterwards; a null env makes a write do nothing and a read give "".
 */
#include "jvmti/attach/agent_properties.h"

#include "base/jni_helpers.h"

namespace {
// JNI reaches classes of packages their module does not export.
jobject agentProperties(JNIEnv* env) {
    jclass support = env->FindClass("jdk/internal/vm/VMSupport");
    jmethodID get =
        support ? env->GetStaticMethodID(support, "getAgentProperties", "()Ljava/util/Properties;") : nullptr;
    jobject properties = get ? env->CallStaticObjectMethod(support, get) : nullptr;
    // A failed lookup leaves a Java exception pending, which must be cleared before the callers
    // make further JNI calls.
    if (clearPendingException(env)) properties = nullptr;
    if (support) env->DeleteLocalRef(support);
    return properties;
}
}  // namespace

void setAgentProperty(JNIEnv* env, const char* key, const std::string& value) {
    if (!env) return;
    jobject properties = agentProperties(env);
    putProperty(env, properties, key, value);
    if (properties) env->DeleteLocalRef(properties);
}

std::string agentProperty(JNIEnv* env, const char* key) {
    if (!env) return std::string();
    jobject properties = agentProperties(env);
    std::string value = propertyOf(env, properties, key);
    if (properties) env->DeleteLocalRef(properties);
    return value;
}
