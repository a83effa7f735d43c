#include "jvmti/frontend/frontend_calls.h"

#include <atomic>

#include "base/jni_helpers.h"
#include "jvmti/objects/allocation_events.h"

namespace {
const char kNoFrontEnd[] = "error the front end quarnel-frontend.jar is not loaded";

std::atomic<jclass> g_TraceClass{nullptr};

jclass traceClass(JNIEnv* env) {
    if (jclass known = g_TraceClass.load(std::memory_order_acquire)) return known;
    jclass found = env->FindClass("qelt/trace/Trace");
    if (clearPendingException(env) || !found) return nullptr;
    auto global = static_cast<jclass>(env->NewGlobalRef(found));
    env->DeleteLocalRef(found);
    jclass unset = nullptr;
    if (!g_TraceClass.compare_exchange_strong(unset, global)) {
        env->DeleteGlobalRef(global);
        return unset;
    }
    return global;
}

// The calling thread's allocations are hidden for the scope; one that hid
// them already keeps them hidden.
class THiddenAllocations {
public:
    THiddenAllocations() { setAllocationsHidden(true); }
    ~THiddenAllocations() { setAllocationsHidden(m_WasHidden); }

private:
    bool m_WasHidden = allocationsHidden();
};

jmethodID staticMethod(JNIEnv* env, jclass trace, const char* name, const char* descriptor) {
    jmethodID method = trace ? env->GetStaticMethodID(trace, name, descriptor) : nullptr;
    clearPendingException(env);
    return method;
}

std::string stringOf(JNIEnv* env, jstring text) {
    if (!text) return std::string();
    const char* chars = env->GetStringUTFChars(text, nullptr);
    std::string copy = chars ? chars : "";
    if (chars) env->ReleaseStringUTFChars(text, chars);
    env->DeleteLocalRef(text);
    return copy;
}

// A static String method of the front end with at most one String argument.
std::string callText(JNIEnv* env, const char* name, const char* descriptor, const std::string* argument,
                     const std::string& otherwise) {
    THiddenAllocations hidden;
    jclass trace = traceClass(env);
    jmethodID method = staticMethod(env, trace, name, descriptor);
    if (!method) return otherwise;
    jstring javaArgument = argument ? env->NewStringUTF(argument->c_str()) : nullptr;
    if (clearPendingException(env)) return otherwise;
    auto result = static_cast<jstring>(argument ? env->CallStaticObjectMethod(trace, method, javaArgument)
                                                : env->CallStaticObjectMethod(trace, method));
    bool failed = clearPendingException(env);
    if (javaArgument) env->DeleteLocalRef(javaArgument);
    std::string text = stringOf(env, result);
    return failed || text.empty() ? otherwise : text;
}
}  // namespace

void frontEndProfilingStarted(JNIEnv* env, const std::string& settings, bool attached) {
    THiddenAllocations hidden;
    jclass trace = traceClass(env);
    jmethodID started = staticMethod(env, trace, "profilingStarted", "(Ljava/lang/String;Z)V");
    if (!started) return;
    jstring javaSettings = env->NewStringUTF(settings.c_str());
    if (javaSettings) env->CallStaticVoidMethod(trace, started, javaSettings, attached ? JNI_TRUE : JNI_FALSE);
    clearPendingException(env);
    if (javaSettings) env->DeleteLocalRef(javaSettings);
}

std::string frontEndDump(JNIEnv* env, const std::string& directory) {
    return callText(env, "dump", "(Ljava/lang/String;)Ljava/lang/String;", &directory, kNoFrontEnd);
}

std::string frontEndSnapshot(JNIEnv* env) {
    return callText(env, "snapshot", "()Ljava/lang/String;", nullptr, kNoFrontEnd);
}

int64_t frontEndSnapshotIntervalMillis(JNIEnv* env) {
    THiddenAllocations hidden;
    jclass trace = traceClass(env);
    jmethodID interval = staticMethod(env, trace, "snapshotIntervalMillis", "()J");
    if (!interval) return 0;
    jlong millis = env->CallStaticLongMethod(trace, interval);
    return clearPendingException(env) || millis < 0 ? 0 : millis;
}

std::string frontEndStatusText(JNIEnv* env) {
    return callText(env, "statusText", "()Ljava/lang/String;", nullptr, "no front end, so no reports");
}

std::string frontEndStatusFields(JNIEnv* env) {
    return callText(env, "statusFields", "()Ljava/lang/String;", nullptr, "");
}
