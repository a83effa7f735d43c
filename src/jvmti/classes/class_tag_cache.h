// Per thread, the tags of the classes it allocated last. Every allocation
// needs its class's tag; in the JVM's tag map that is a lookup under the
// map's one lock, which all allocating threads (and every SetTag) meet. A
// hit here costs one JNI compare. A class's tag never changes once set, and
// the weak references keep no class from being unloaded.
#ifndef QUARNEL_JVMTI_CLASSES_CLASS_TAG_CACHE_H
#define QUARNEL_JVMTI_CLASSES_CLASS_TAG_CACHE_H

#include <jni.h>

// The class's tag (as classTag), from the calling thread's cache when it can;
// with cloneable given, also whether the class's objects can be cloned
// (arrays and Cloneable classes).
jlong cachedClassTag(JNIEnv* env, jclass klass, bool* cloneable = nullptr);

// At VMInit: java.lang.Cloneable, which the cloneable test needs.
void prepareCloneableTest(JNIEnv* env);

// Drops the calling thread's cache; in its ThreadEnd, so no reference is left behind.
void forgetClassTags(JNIEnv* env);

#endif
