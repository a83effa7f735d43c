/*
 * Remembers in each thread the tags of up to four classes, so that a class met again soon skips
 * the full lookup. The slots are thread-local and need no lock, and misses replace them in turn.
 */
#include "jvmti/class_tag_cache.h"

#include "jvmti/class_announce.h"

namespace {
constexpr int kCachedClasses = 4;

struct TClassTags {
    jweak classes[kCachedClasses] = {};
    jlong tags[kCachedClasses] = {};
    int next = 0;  // the slot the next miss replaces
};

thread_local TClassTags t_ClassTags;
}  // namespace

jlong cachedClassTag(JNIEnv* env, jclass klass) {
    if (!klass) return 0;
    TClassTags& cache = t_ClassTags;
    for (int i = 0; i < kCachedClasses; ++i)
        if (cache.classes[i] && env->IsSameObject(cache.classes[i], klass)) return cache.tags[i];
    jlong tag = classTag(env, klass);
    // A refusal is not cached, so the next call asks again.
    if (tag == 0) return 0;
    // Weak, so the cache does not keep the class from unloading. A cleared reference equals only
    // null, and klass is not null here.
    jweak held = env->NewWeakGlobalRef(klass);
    if (!held) {
        env->ExceptionClear();
        return tag;
    }
    int slot = cache.next;
    cache.next = (slot + 1) % kCachedClasses;
    if (cache.classes[slot]) env->DeleteWeakGlobalRef(cache.classes[slot]);
    cache.classes[slot] = held;
    cache.tags[slot] = tag;
    return tag;
}

// Frees the calling thread's references only; the old tags can stay, as a null slot is never
// matched.
void forgetClassTags(JNIEnv* env) {
    TClassTags& cache = t_ClassTags;
    for (jweak& held : cache.classes) {
        if (held) env->DeleteWeakGlobalRef(held);
        held = nullptr;
    }
}
