/*
 * Makes one pass over the live Java threads from the attaching thread. It measures the offset
 * between its own eetop and env, opens the adoption window, collects OS identities by signal, and
 * then registers and announces the listed threads one by one. Identities and Java threads are
 * joined by JNIEnv*. Without a usable offset the pass ends before any signal is sent or entry
 * made.
 */
#include "jvmti/threads/thread_adoption.h"

#include <vector>

#include "base/jni_helpers.h"
#include "jvmti/host_state.h"
#include "jvmti/host_warning.h"
#include "jvmti/jvmti_memory.h"
#include "jvmti/stacks/signal_request.h"
#include "jvmti/threads/system_threads.h"
#include "jvmti/threads/thread_events.h"
#include "jvmti/threads/thread_identity.h"
#include "jvmti/threads/thread_table.h"

namespace {
// The env lies inside the JavaThread, a few hundred bytes in.
constexpr jlong kMostDistance = 1 << 16;

jfieldID eetopField(JNIEnv* env) {
    jclass threadClass = env->FindClass("java/lang/Thread");
    jfieldID field = threadClass ? env->GetFieldID(threadClass, "eetop", "J") : nullptr;
    // A failed lookup leaves a Java exception pending, which would otherwise outlive the null
    // field returned here.
    clearPendingException(env);
    if (threadClass) env->DeleteLocalRef(threadClass);
    return field;
}

std::vector<TOsIdentity> osIdentities() {
    if (installSignalHandler()) return identifyRunningThreads();
    hostWarning("no real-time signal is free for stack walks: threads that ran before the attach are walked by handshake");
    return {};
}

const TOsIdentity* identityOf(const std::vector<TOsIdentity>& identities, JNIEnv* env) {
    for (const TOsIdentity& identity : identities)
        if (identity.env == env) return &identity;
    return nullptr;
}

void adoptThread(JNIEnv* env, jthread thread, JNIEnv* threadEnv, const std::vector<TOsIdentity>& identities,
                 TAdoption& adoption) {
    if (!threadEnv || isSystemThread(env, thread)) return;
    const TOsIdentity* identity = identityOf(identities, threadEnv);
    // Refused when the env already has an entry or its thread ended during the window; announcing
    // it anyway would repeat a start or follow an end.
    if (!adoptThreadEntry(threadEnv, thread, identity)) return;
    announceAdoptedThread(threadEnv, thread, env);
    ++adoption.adopted;
    if (!identity) ++adoption.withoutOsIdentity;
}
}  // namespace

JNIEnv* envOfThread(jlong eetop, jlong distance) {
    if (eetop == 0 || distance == 0) return nullptr;
    return reinterpret_cast<JNIEnv*>(static_cast<intptr_t>(eetop + distance));
}

// With eetop 0x7000 and env 0x72a0 the distance is 0x2a0; an env below eetop, or 65536 bytes or
// more above it, gives 0.
jlong envDistance(JNIEnv* ownEnv, jlong ownEetop) {
    jlong distance = static_cast<jlong>(reinterpret_cast<intptr_t>(ownEnv)) - ownEetop;
    return ownEetop != 0 && distance > 0 && distance < kMostDistance ? distance : 0;
}

TAdoption adoptLiveThreads(JNIEnv* env, jthread self) {
    TAdoption adoption;
    jfieldID eetop = eetopField(env);
    jlong distance = eetop ? envDistance(env, env->GetLongField(self, eetop)) : 0;
    if (!distance) {
        hostWarning("this JVM keeps its threads' JNIEnv where the host cannot find it: threads that ran before "
                    "the attach are sampled from their first event on");
        return adoption;
    }
    // Opened before the threads are listed, so that one ending before its turn is remembered and
    // not registered after its end.
    setAdoptionOpen(true);
    std::vector<TOsIdentity> identities = osIdentities();
    jint count = 0;
    TJvmtiMemory<jthread> threads;
    if (g_HostJvmti->GetAllThreads(&count, threads.out()) == JVMTI_ERROR_NONE) {
        for (jint i = 0; i < count; ++i) {
            jthread thread = threads.get()[i];
            if (!env->IsSameObject(thread, self))
                adoptThread(env, thread, envOfThread(env->GetLongField(thread, eetop), distance), identities,
                            adoption);
            env->DeleteLocalRef(thread);
        }
    }
    setAdoptionOpen(false);
    return adoption;
}
