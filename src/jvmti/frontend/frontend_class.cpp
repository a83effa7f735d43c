// The front end's class is kept, with its heapExhausted method, only when
// both were found: a front end without them is never called at ThreadEnd.
#include "jvmti/frontend/frontend_class.h"

#include <atomic>

#include "base/jni_helpers.h"

namespace {
const char kFrontEndClass[] = "qelt/trace/Trace";
std::atomic<jclass> g_FrontEnd{nullptr};  // the class, whenever it was found
jclass g_Trace = nullptr;                 // the class, when it has heapExhausted
jmethodID g_HeapExhausted = nullptr;
JNIEnv* g_MainEnv = nullptr;
}  // namespace

void initialiseFrontEnd(JNIEnv* env) {
    jclass trace = env->FindClass(kFrontEndClass);
    // Looking a static method up initialises the class.
    if (trace) env->GetStaticMethodID(trace, "instrumentClass", "([B)[B");
    clearPendingException(env);
    jmethodID exhausted = trace ? env->GetStaticMethodID(trace, "heapExhausted", "()V") : nullptr;
    clearPendingException(env);
    if (trace) g_FrontEnd.store(static_cast<jclass>(env->NewGlobalRef(trace)), std::memory_order_release);
    g_Trace = exhausted ? g_FrontEnd.load(std::memory_order_relaxed) : nullptr;
    g_HeapExhausted = g_Trace ? exhausted : nullptr;
    g_MainEnv = env;
    if (trace) env->DeleteLocalRef(trace);
}

jclass frontEndClass() {
    return g_FrontEnd.load(std::memory_order_acquire);
}

// A program whose main dies of OutOfMemoryError leaves the heap full, and
// the JVM's shut-down then begins by making a Thread object for itself: if
// that fails, the JVM ends there, with no shutdown hook and no VMDeath. So
// when main ends the front end lets go of the room it holds for the
// reports, should the heap be nearly full.
void noteMainMayHaveEnded(JNIEnv* env) {
    if (env != g_MainEnv || !g_HeapExhausted) return;
    jthrowable pending = env->ExceptionOccurred();
    if (pending) env->ExceptionClear();
    env->CallStaticVoidMethod(g_Trace, g_HeapExhausted);
    clearPendingException(env);
    if (pending) {
        env->Throw(pending);
        env->DeleteLocalRef(pending);
    }
}
