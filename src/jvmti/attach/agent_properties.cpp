#include "jvmti/attach/agent_properties.h"

#include "base/jni_helpers.h"

namespace {
// JNI reaches classes of packages their module does not export.
jobject agentProperties(JNIEnv* env) {
    jclass support = env->FindClass("jdk/internal/vm/VMSupport");
    jmethodID get =
        support ? env->GetStaticMethodID(support, "getAgentProperties", "()Ljava/util/Properties;") : nullptr;
    jobject properties = get ? env->CallStaticObjectMethod(support, get) : nullptr;
    if (clearPendingException(env)) properties = nullptr;
    if (support) env->DeleteLocalRef(support);
    return properties;
}
}  // namespace

void setAgentProperty(JNIEnv* env, const char* key, const std::string& value) {
    if (!env) return;
    jobject properties = agentProperties(env);
    jclass propertiesClass = properties ? env->GetObjectClass(properties) : nullptr;
    jmethodID set = propertiesClass ? env->GetMethodID(propertiesClass, "setProperty",
                                                       "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/Object;")
                                    : nullptr;
    jstring javaKey = set ? env->NewStringUTF(key) : nullptr;
    jstring javaValue = javaKey ? env->NewStringUTF(value.c_str()) : nullptr;
    if (javaValue) {
        jobject previous = env->CallObjectMethod(properties, set, javaKey, javaValue);
        if (previous) env->DeleteLocalRef(previous);
    }
    clearPendingException(env);
    for (jobject local : {static_cast<jobject>(javaValue), static_cast<jobject>(javaKey),
                          static_cast<jobject>(propertiesClass), properties})
        if (local) env->DeleteLocalRef(local);
}
