// Tags and announcements can race: a class prepared on one thread while
// VMInit's replay or an allocation on another meets it untagged may be
// tagged and announced twice. Both registrations carry the same name, and
// the tag that stays is one of them, so every id the agent is given names
// the class.
#include "jvmti/classes/class_announce.h"

#include "jvmti/classes/class_description.h"
#include "jvmti/classes/class_tags.h"
#include "jvmti/host_state.h"
#include "jvmti/jvmti_memory.h"
#include "jvmti/objects/object_tags.h"
#include "jvmti/objects/tag_ids.h"
#include "jvmti/stacks/callback_walks.h"

namespace {
bool isPrepared(jclass klass) {
    jint status = 0;
    return g_HostJvmti->GetClassStatus(klass, &status) == JVMTI_ERROR_NONE &&
           (status & JVMTI_CLASS_STATUS_PREPARED) != 0;
}

jlong announce(JNIEnv* env, jclass klass) {
    jlong tag = existingTag(klass);
    if (tag == 0) tag = tagNewClass(klass);
    if (tag == 0) return 0;
    TClassDescription description = describeClass(klass);
    deliverClassLoad(env, description, idOfTag(tag));
    return tag;
}
}  // namespace

void JNICALL onClassPrepare(jvmtiEnv*, JNIEnv* env, jthread, jclass klass) {
    THostCallbackScope scope(env);
    // A class tagged earlier, as the element of an array, is announced now.
    // Some JDKs (25) prepare array classes too: they get their array tag.
    announce(env, klass);
}

void announceLoadedClasses(JNIEnv* env) {
    jint count = 0;
    TJvmtiMemory<jclass> classes;
    if (g_HostJvmti->GetLoadedClasses(&count, classes.out()) != JVMTI_ERROR_NONE) return;
    for (jint i = 0; i < count; ++i) {
        jclass klass = classes.get()[i];
        if (!isArrayClass(klass) && isPrepared(klass) && existingTag(klass) == 0) announce(env, klass);
        env->DeleteLocalRef(klass);
    }
}

jlong classTag(JNIEnv* env, jclass klass) {
    if (!klass) return 0;
    jlong tag = existingTag(klass);
    if (tag != 0) return tag;
    if (isArrayClass(klass) || isPrepared(klass)) return announce(env, klass);
    return tagNewClass(klass);
}
