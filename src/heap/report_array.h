// The two ends of a heap report native: the text of a byte-array argument,
// and the report text as a new Java byte array.
#ifndef QUARNEL_HEAP_REPORT_ARRAY_H
#define QUARNEL_HEAP_REPORT_ARRAY_H

#include <jni.h>

#include <string>

// The array's bytes up to the first zero byte, or all of them.
std::string heapArgumentText(JNIEnv* env, jbyteArray array);

// A new Java byte array holding the text, or null when the JVM cannot make
// one (its exception stays pending for the Java caller). Creating the array
// allocates a Java object, so the caller must not hold g_CSInstances.
jbyteArray heapReportArray(JNIEnv* env, const std::string& text);

#endif
