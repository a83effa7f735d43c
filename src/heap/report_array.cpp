/*
 * Carries report text across JNI as raw bytes, with no character conversion in either direction.
 */
#include "heap/report_array.h"

std::string heapArgumentText(JNIEnv* env, jbyteArray array) {
    jsize length = env->GetArrayLength(array);
    std::string bytes(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) env->GetByteArrayRegion(array, 0, length, reinterpret_cast<jbyte*>(&bytes[0]));
    // Bytes 'a', 'b', 0, 'c' give "ab"; without a zero byte the full length stays.
    size_t end = bytes.find('\0');
    if (end != std::string::npos) bytes.resize(end);
    return bytes;
}

jbyteArray heapReportArray(JNIEnv* env, const std::string& text) {
    jsize length = static_cast<jsize>(text.size());
    jbyteArray array = env->NewByteArray(length);
    if (!array) return nullptr;
    env->SetByteArrayRegion(array, 0, length, reinterpret_cast<const jbyte*>(text.data()));
    return array;
}
