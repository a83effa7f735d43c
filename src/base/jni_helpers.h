// The JNI chores the host and the agent both do: a byte array's text, a text
// as a new byte array, a string's text, an entry of a Properties, and a
// pending Java exception cleared. JNI only: the
// base is below the host, so nothing here knows JVMTI.
#ifndef QUARNEL_BASE_JNI_HELPERS_H
#define QUARNEL_BASE_JNI_HELPERS_H

#include <jni.h>

#include <string>

// The array's bytes up to the first zero byte, or all of them; empty for a
// null array.
std::string textOf(JNIEnv* env, jbyteArray array);

// A new Java byte array holding the text (no zero byte added), or null when
// the JVM cannot make one: its exception then stays pending, for a Java
// caller to see, or for clearPendingException.
jbyteArray byteArrayOf(JNIEnv* env, const std::string& text);

// A Java string's modified UTF-8; empty for null.
std::string utfTextOf(JNIEnv* env, jstring text);

// Sets and reads one entry of a java.util.Properties object ("" for an
// entry it lacks); nothing is left pending, and a failure changes nothing.
void putProperty(JNIEnv* env, jobject properties, const char* key, const std::string& value);
std::string propertyOf(JNIEnv* env, jobject properties, const char* key);

// True when a Java exception was pending; it is cleared either way, so the
// JVM's own work never meets one of ours.
bool clearPendingException(JNIEnv* env);

#endif
