// The JVMPI calls on the VM as a whole: exit, CPU time, the collector. The
// calls on object ids are with the tags (objects/object_tags.h).
#ifndef QUARNEL_JVMTI_VM_SLOTS_H
#define QUARNEL_JVMTI_VM_SLOTS_H

#include "jvm/jvmpi.h"

void hostProfilerExit(jint status);
jlong hostGetCurrentThreadCpuTime();
void hostDisableGC();
void hostEnableGC();
void hostRunGC();

#endif
