// The front end's filter text, appended to the method filters.
#ifndef QUARNEL_REGISTRY_NATIVE_FILTERS_H
#define QUARNEL_REGISTRY_NATIVE_FILTERS_H

#include <jni.h>

#include <string>

// The bytes of a Java byte array up to its first zero byte.
std::string textOfByteArray(JNIEnv* env, jbyteArray array);

// Cuts the text at "," and appends the pieces to g_Filters. A null array
// changes nothing.
void setNativeFilters(JNIEnv* env, jbyteArray filters);

#endif
