// The JVMPI calls on threads named by their JNIEnv*: status, suspension,
// the thread object and thread-local storage.
#ifndef QUARNEL_JVMTI_THREADS_THREAD_SLOTS_H
#define QUARNEL_JVMTI_THREADS_THREAD_SLOTS_H

#include "jvm/jvmpi.h"

jint hostGetThreadStatus(JNIEnv* env);
void hostSuspendThread(JNIEnv* env);
void hostResumeThread(JNIEnv* env);
jboolean hostThreadHasRun(JNIEnv* env);
jobjectID hostGetThreadObject(JNIEnv* env);
void hostSetThreadLocalStorage(JNIEnv* env, void* pointer);
void* hostGetThreadLocalStorage(JNIEnv* env);
void hostSuspendThreadList(jint count, JNIEnv** envs, jint* results);
void hostResumeThreadList(jint count, JNIEnv** envs, jint* results);

#endif
