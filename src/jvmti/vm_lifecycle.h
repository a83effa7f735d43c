// JVM_INIT_DONE and JVM_SHUT_DOWN from JVMTI VMInit and VMDeath.
#ifndef QUARNEL_JVMTI_VM_LIFECYCLE_H
#define QUARNEL_JVMTI_VM_LIFECYCLE_H

#include <jvmti.h>

// On main, with JNI: announces what existed before (prepared classes, the
// main thread), initialises the front end, then delivers JVM_INIT_DONE and
// starts the agent threads asked for during start-up.
void JNICALL onVmInit(jvmtiEnv* jvmti, JNIEnv* env, jthread thread);

// On DestroyJavaVM after a normal end, or on the thread that called
// System.exit (after its ThreadEnd). JVM_SHUT_DOWN has mostly been
// delivered already, by the exit hook (exit_hook.h); if not, it is now. The
// front end writes its reports inside JVM_SHUT_DOWN; what it allocates
// meanwhile is its own and is not reported, or the heap it is describing
// would never settle.
void JNICALL onVmDeath(jvmtiEnv* jvmti, JNIEnv* env);

#endif
