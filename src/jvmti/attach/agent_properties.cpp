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

std::string agentProperty(JNIEnv* env, const char* key) {
    if (!env) return std::string();
    jobject properties = agentProperties(env);
    jclass propertiesClass = properties ? env->GetObjectClass(properties) : nullptr;
    jmethodID get = propertiesClass
                        ? env->GetMethodID(propertiesClass, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;")
                        : nullptr;
    jstring javaKey = get ? env->NewStringUTF(key) : nullptr;
    auto value = javaKey ? static_cast<jstring>(env->CallObjectMethod(properties, get, javaKey)) : nullptr;
    std::string text;
    if (!clearPendingException(env) && value) {
        const char* chars = env->GetStringUTFChars(value, nullptr);
        if (chars) text = chars;
        if (chars) env->ReleaseStringUTFChars(value, chars);
    }
    clearPendingException(env);
    for (jobject local : {static_cast<jobject>(value), static_cast<jobject>(javaKey),
                          static_cast<jobject>(propertiesClass), properties})
        if (local) env->DeleteLocalRef(local);
    return text;
}
