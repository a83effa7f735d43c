/*
 * Each call looks its static method up by name and descriptor, runs it through JNI and clears the
 * Java exception it may raise. The calls that return text share callText, which gives the caller's
 * fallback when the method is missing, the call throws or the text is empty. The class comes from
 * frontEndClass, so until initialiseFrontEnd has run every call ends in its fallback or does
 * nothing.
 */
#include "jvmti/frontend/frontend_calls.h"

#include "base/jni_helpers.h"
#include "jvmti/frontend/frontend_class.h"
#include "jvmti/objects/allocation_events.h"

namespace {
const char kNoFrontEnd[] = "error the front end quarnel-frontend.jar is not loaded";

// The calling thread's allocations are hidden for the scope; one that hid
// them already keeps them hidden.
class THiddenAllocations {
public:
    THiddenAllocations() { setAllocationsHidden(true); }
    ~THiddenAllocations() { setAllocationsHidden(m_WasHidden); }

private:
    // Initialised before the constructor's body hides anything, so an inner scope puts back true
    // and only the outermost puts back false.
    bool m_WasHidden = allocationsHidden();
};

jmethodID staticMethod(JNIEnv* env, jclass trace, const char* name, const char* descriptor) {
    jmethodID method = trace ? env->GetStaticMethodID(trace, name, descriptor) : nullptr;
    // A failed lookup leaves NoSuchMethodError pending, and most JNI calls are not allowed until
    // it is cleared.
    clearPendingException(env);
    return method;
}

// Uses up the local reference, so that none pile up on a native thread that stays attached.
std::string stringOf(JNIEnv* env, jstring text) {
    std::string copy = utfTextOf(env, text);
    if (text) env->DeleteLocalRef(text);
    return copy;
}

// A static String method of the front end with at most one String argument.
std::string callText(JNIEnv* env, const char* name, const char* descriptor, const std::string* argument,
                     const std::string& otherwise) {
    THiddenAllocations hidden;
    jclass trace = frontEndClass();
    jmethodID method = staticMethod(env, trace, name, descriptor);
    if (!method) return otherwise;
    jstring javaArgument = argument ? env->NewStringUTF(argument->c_str()) : nullptr;
    // Out of memory, NewStringUTF gives null with an exception pending; the method is then not
    // called.
    if (clearPendingException(env)) return otherwise;
    auto result = static_cast<jstring>(argument ? env->CallStaticObjectMethod(trace, method, javaArgument)
                                                : env->CallStaticObjectMethod(trace, method));
    // Cleared before the result is read, since string calls must not run with an exception
    // pending.
    bool failed = clearPendingException(env);
    if (javaArgument) env->DeleteLocalRef(javaArgument);
    std::string text = stringOf(env, result);
    return failed || text.empty() ? otherwise : text;
}
}  // namespace

void frontEndProfilingStarted(JNIEnv* env, const std::string& settings, bool attached) {
    THiddenAllocations hidden;
    jclass trace = frontEndClass();
    jmethodID started = staticMethod(env, trace, "profilingStarted", "(Ljava/lang/String;Z)V");
    if (!started) return;
    jstring javaSettings = env->NewStringUTF(settings.c_str());
    if (javaSettings) env->CallStaticVoidMethod(trace, started, javaSettings, attached ? JNI_TRUE : JNI_FALSE);
    clearPendingException(env);
    if (javaSettings) env->DeleteLocalRef(javaSettings);
}

std::string frontEndDump(JNIEnv* env, const std::string& directory, bool collected) {
    const char* name = collected ? "dumpCollected" : "dump";
    return callText(env, name, "(Ljava/lang/String;)Ljava/lang/String;", &directory, kNoFrontEnd);
}

int64_t frontEndTakeDueSnapshot(JNIEnv* env) {
    THiddenAllocations hidden;
    jclass trace = frontEndClass();
    jmethodID takeDue = staticMethod(env, trace, "takeDueSnapshot", "()J");
    if (!takeDue) return -1;
    jlong millis = env->CallStaticLongMethod(trace, takeDue);
    // The exception is tested first, as the number means nothing after a throw. An answer of -5
    // becomes -1, while 0 stays 0.
    return clearPendingException(env) || millis < 0 ? -1 : millis;
}

std::string frontEndStatusText(JNIEnv* env) {
    return callText(env, "statusText", "()Ljava/lang/String;", nullptr, "no front end, so no reports");
}

std::string frontEndStatusFields(JNIEnv* env) {
    return callText(env, "statusFields", "()Ljava/lang/String;", nullptr, "");
}
