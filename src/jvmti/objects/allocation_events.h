// OBJECT_ALLOC from JVMTI SampledObjectAlloc at sampling interval 0 (every
// allocation, compiled code and JNI included; allocations inside the
// callback are not reported), or with heap sampling at its interval
// (heap_sampling.h).
#ifndef QUARNEL_JVMTI_OBJECTS_ALLOCATION_EVENTS_H
#define QUARNEL_JVMTI_OBJECTS_ALLOCATION_EVENTS_H

#include <jvmti.h>

void JNICALL onSampledObjectAlloc(jvmtiEnv* jvmti, JNIEnv* env, jthread thread, jobject object, jclass klass,
                                  jlong size);

// A VM-made object (VMObjectAlloc, switched on where clones lose their
// tags; clone_tagging.h): a clone, reported now that it is whole.
void JNICALL onVmObjectAlloc(jvmtiEnv* jvmti, JNIEnv* env, jthread thread, jobject object, jclass klass,
                             jlong size);

// Looks up what the allocation path needs; on the VMInit thread.
void prepareAllocationEvents(JNIEnv* env);

// Makes the calling thread's next allocation reach the callback (see the
// .cpp); on the VMInit thread, before JVM_INIT_DONE. Nothing with heap
// sampling.
void armAllocationSampling(JNIEnv* env);

// While set on a thread, its allocations are not reported.
void setAllocationsHidden(bool hidden);
bool allocationsHidden();

#endif
