// Byte arrays and pending exceptions through plain JNI calls, for the host and the agent alike.
#include "base/jni_helpers.h"

// Moves text between Java objects and std::string by copying, so no result points into JVM memory.
// The two Properties functions look up class, method and strings in a chain where a null at one
// step skips the rest, then clear exceptions and release references at a single exit. byteArrayOf
// and utfTextOf clear nothing themselves.
std::string textOf(JNIEnv* env, jbyteArray array) {
    jsize length = array ? env->GetArrayLength(array) : 0;
    std::string bytes(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) env->GetByteArrayRegion(array, 0, length, reinterpret_cast<jbyte*>(&bytes[0]));
    size_t end = bytes.find('\0');
    if (end != std::string::npos) bytes.resize(end);
    return bytes;
}

jbyteArray byteArrayOf(JNIEnv* env, const std::string& text) {
    jsize length = static_cast<jsize>(text.size());
    jbyteArray array = env->NewByteArray(length);
    // A failed allocation leaves an exception pending, and SetByteArrayRegion must not be called
    // in that state.
    if (!array) return nullptr;
    env->SetByteArrayRegion(array, 0, length, reinterpret_cast<const jbyte*>(text.data()));
    return array;
}

bool clearPendingException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

std::string utfTextOf(JNIEnv* env, jstring text) {
    if (!text) return std::string();
    // Null here means the JVM could not supply the characters; there is then nothing to release,
    // and the result is empty.
    const char* chars = env->GetStringUTFChars(text, nullptr);
    std::string copy = chars ? chars : "";
    if (chars) env->ReleaseStringUTFChars(text, chars);
    return copy;
}

void putProperty(JNIEnv* env, jobject properties, const char* key, const std::string& value) {
    jclass propertiesClass = properties ? env->GetObjectClass(properties) : nullptr;
    jmethodID set = propertiesClass ? env->GetMethodID(propertiesClass, "setProperty",
                                                       "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/Object;")
                                    : nullptr;
    jstring javaKey = set ? env->NewStringUTF(key) : nullptr;
    jstring javaValue = javaKey ? env->NewStringUTF(value.c_str()) : nullptr;
    // setProperty returns the value it replaced, a further local reference that has to be released
    // below.
    jobject previous = javaValue ? env->CallObjectMethod(properties, set, javaKey, javaValue) : nullptr;
    clearPendingException(env);
    // Released by hand because a native thread that does not return to Java would otherwise
    // accumulate local references.
    for (jobject local : {previous, static_cast<jobject>(javaValue), static_cast<jobject>(javaKey),
                          static_cast<jobject>(propertiesClass)})
        if (local) env->DeleteLocalRef(local);
}

std::string propertyOf(JNIEnv* env, jobject properties, const char* key) {
    jclass propertiesClass = properties ? env->GetObjectClass(properties) : nullptr;
    jmethodID get = propertiesClass
                        ? env->GetMethodID(propertiesClass, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;")
                        : nullptr;
    jstring javaKey = get ? env->NewStringUTF(key) : nullptr;
    auto value = javaKey ? static_cast<jstring>(env->CallObjectMethod(properties, get, javaKey)) : nullptr;
    // The exception check comes first: after a throw, value is not usable and GetStringUTFChars
    // may not be called. A missing key gives a null value and so "".
    std::string text = clearPendingException(env) ? std::string() : utfTextOf(env, value);
    // Needed a second time, since utfTextOf can itself leave an exception pending.
    clearPendingException(env);
    for (jobject local : {static_cast<jobject>(value), static_cast<jobject>(javaKey),
                          static_cast<jobject>(propertiesClass)})
        if (local) env->DeleteLocalRef(local);
    return text;
}
