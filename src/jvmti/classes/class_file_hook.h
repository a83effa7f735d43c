// CLASS_LOAD_HOOK from JVMTI ClassFileLoadHook. The JVM takes new class
// bytes only in memory from JVMTI Allocate, so the event's malloc_f is a
// wrapper of it. Only bytes the agent changed are handed to the JVM: any
// bytes handed back count as a transformation there, with effects of its own.
#ifndef QUARNEL_JVMTI_CLASSES_CLASS_FILE_HOOK_H
#define QUARNEL_JVMTI_CLASSES_CLASS_FILE_HOOK_H

#include <jvmti.h>

void JNICALL onClassFileLoadHook(jvmtiEnv* jvmti, JNIEnv* env, jclass beingRedefined, jobject loader,
                                 const char* name, jobject protectionDomain, jint length,
                                 const unsigned char* data, jint* newLength, unsigned char** newData);

#endif
