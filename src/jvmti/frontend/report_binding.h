// The front end's heap reports are bound to host wrappers that first bring
// in the frees the JVM holds back, so a report taken right after a
// collection no longer counts the objects it found dead.
#ifndef QUARNEL_JVMTI_FRONTEND_REPORT_BINDING_H
#define QUARNEL_JVMTI_FRONTEND_REPORT_BINDING_H

#include <jvmti.h>

void JNICALL onNativeMethodBind(jvmtiEnv*, JNIEnv*, jthread, jmethodID, void* address, void** newAddress);

#endif
