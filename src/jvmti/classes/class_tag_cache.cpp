/*
 * Keeps a small ring of class tags for each thread, so the ring itself needs no lock.
 * cachedClassTag compares the class with the held references and, on a miss, asks classTag and
 * overwrites the oldest slot. prepareCloneableTest has to run first, since the cloneable answer is
 * stored with the tag and not worked out again on a hit.
 */
#include "jvmti/classes/class_tag_cache.h"

#include "base/jni_helpers.h"
#include "jvmti/classes/class_announce.h"

namespace {
constexpr int kCachedClasses = 4;

jclass g_Cloneable = nullptr;

struct TClassTags {
    jweak classes[kCachedClasses] = {};
    jlong tags[kCachedClasses] = {};
    bool cloneable[kCachedClasses] = {};
    int next = 0;  // the slot the next miss replaces
};

thread_local TClassTags t_ClassTags;

bool isCloneable(JNIEnv* env, jclass klass) {
    return g_Cloneable && env->IsAssignableFrom(klass, g_Cloneable);
}
}  // namespace

void prepareCloneableTest(JNIEnv* env) {
    jclass cloneable = env->FindClass("java/lang/Cloneable");
    if (!cloneable) {
        clearPendingException(env);
        return;
    }
    g_Cloneable = static_cast<jclass>(env->NewGlobalRef(cloneable));
    env->DeleteLocalRef(cloneable);
}

jlong cachedClassTag(JNIEnv* env, jclass klass, bool* cloneable) {
    if (!klass) return 0;
    TClassTags& cache = t_ClassTags;
    for (int i = 0; i < kCachedClasses; ++i) {
        // A weak reference whose class was unloaded equals only null, so it cannot match klass
        // here.
        if (cache.classes[i] && env->IsSameObject(cache.classes[i], klass)) {
            if (cloneable) *cloneable = cache.cloneable[i];
            return cache.tags[i];
        }
    }
    jlong tag = classTag(env, klass);
    // Nothing is cached without a tag, so the next call asks again; *cloneable is left unwritten.
    if (tag == 0) return 0;
    bool canClone = isCloneable(env, klass);
    if (cloneable) *cloneable = canClone;
    jweak held = env->NewWeakGlobalRef(klass);
    if (!held) {
        clearPendingException(env);
        return tag;
    }
    int slot = cache.next;
    // Slots are filled 0, 1, 2, 3, 0: the fifth class stored replaces the first, even if that one
    // was hit since.
    cache.next = (slot + 1) % kCachedClasses;
    if (cache.classes[slot]) env->DeleteWeakGlobalRef(cache.classes[slot]);
    cache.classes[slot] = held;
    cache.tags[slot] = tag;
    cache.cloneable[slot] = canClone;
    return tag;
}

void forgetClassTags(JNIEnv* env) {
    TClassTags& cache = t_ClassTags;
    for (jweak& held : cache.classes) {
        if (held) env->DeleteWeakGlobalRef(held);
        // A null reference marks the slot as empty, so the tag left in it is not read again.
        held = nullptr;
    }
}
