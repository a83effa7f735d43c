// The JVMPI calls on the VM as a whole and on object ids.
#ifndef QUARNEL_JVMTI_VM_SLOTS_H
#define QUARNEL_JVMTI_VM_SLOTS_H

#include "jvm/jvmpi.h"

void hostProfilerExit(jint status);
jlong hostGetCurrentThreadCpuTime();
void hostDisableGC();
void hostEnableGC();
void hostRunGC();
jobjectID hostGetMethodClass(jmethodID method);
jobject hostObjectIdToObject(jobjectID id);
jobjectID hostObjectToObjectId(jobject object);

#endif
