// THREAD_START and THREAD_END from JVMTI ThreadStart and ThreadEnd, keyed by
// the thread's real JNIEnv* (the callback's, constant for the thread's life).
#ifndef QUARNEL_JVMTI_THREADS_THREAD_EVENTS_H
#define QUARNEL_JVMTI_THREADS_THREAD_EVENTS_H

#include <jvmti.h>

// Registers the calling thread and announces it to the agent, once. Also
// used at VMInit for main, which is running before its ThreadStart comes.
void announceCurrentThread(JNIEnv* env, jthread thread);

// A thread that was running before VMInit (Reference Handler, Finalizer,
// Signal Dispatcher) had no callback of its own, so its JNIEnv* was not
// known; its first event gives it, and it is announced then, once.
void adoptRunningThread(JNIEnv* env, jthread thread);

// Announces to the agent a thread adopted by another (thread_adoption.h),
// whose entry the adoption made: env is the adopted thread's, never used
// for a JNI call; callerEnv the adopting thread's own.
void announceAdoptedThread(JNIEnv* env, jthread thread, JNIEnv* callerEnv);

void JNICALL onThreadStart(jvmtiEnv* jvmti, JNIEnv* env, jthread thread);
void JNICALL onThreadEnd(jvmtiEnv* jvmti, JNIEnv* env, jthread thread);

#endif
