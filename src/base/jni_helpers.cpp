// Byte arrays and pending exceptions through plain JNI calls, for the host and the agent alike.
#include "base/jni_helpers.h"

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
    if (!array) return nullptr;
    env->SetByteArrayRegion(array, 0, length, reinterpret_cast<const jbyte*>(text.data()));
    return array;
}

bool clearPendingException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}
