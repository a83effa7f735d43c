// The front end's filter text, appended to the method filters.
#ifndef QUARNEL_REGISTRY_NATIVE_FILTERS_H
#define QUARNEL_REGISTRY_NATIVE_FILTERS_H

#include <jni.h>

// Cuts the text at "," and appends the pieces to g_Filters. A null array
// changes nothing.
void setNativeFilters(JNIEnv* env, jbyteArray filters);

#endif
