// The front-end bridge. The hook calls into Java with no agent lock held, so
// the front end may call any native of the agent from instrumentClass. Every
// JNI call that can raise a Java exception is followed by clearing it: the
// JVM's own class loading and shut-down must never see one of ours.
#include "agent/frontend_bridge.h"

#include "agent/globals.h"
#include "base/jni_helpers.h"

namespace {
const char kTraceClassName[] = "qelt/trace/Trace";
constexpr jint kThreadCpuTime = 1;

jmethodID findStaticMethod(JNIEnv* env, jclass owner, const char* name, const char* descriptor) {
    jmethodID method = env->GetStaticMethodID(owner, name, descriptor);
    if (clearPendingException(env)) return nullptr;
    return method;
}

// The class is published last, so whoever sees it set sees the method ids
// too. Of two threads that race here, the second drops its reference.
void publishTraceClass(JNIEnv* env, jclass traceClass) {
    jclass unset = nullptr;
    if (!g_TraceClass.compare_exchange_strong(unset, traceClass)) env->DeleteGlobalRef(traceClass);
}

// A new Java array holding the class file, or null (nothing left pending).
jbyteArray copyToJava(JNIEnv* env, const unsigned char* data, jint length) {
    jbyteArray array = env->NewByteArray(length);
    if (clearPendingException(env) || !array) return nullptr;
    env->SetByteArrayRegion(array, 0, length, reinterpret_cast<const jbyte*>(data));
    if (!clearPendingException(env)) return array;
    env->DeleteLocalRef(array);
    return nullptr;
}

// Runs with the guard held: the lookup, then instrumentClass. Returns the
// class file to load instead, or null to load the class unchanged.
jbyteArray callInstrumentClass(JNIEnv* env, const unsigned char* data, jint length) {
    if (!initCallbacks(env)) return nullptr;
    jclass traceClass = g_TraceClass.load();
    jmethodID instrument = g_InstrumentClassMethod.load();
    if (!traceClass || !instrument) return nullptr;
    jbyteArray original = copyToJava(env, data, length);
    if (!original) return nullptr;
    jobject replaced = env->CallStaticObjectMethod(traceClass, instrument, original);
    env->DeleteLocalRef(original);
    if (!clearPendingException(env)) return static_cast<jbyteArray>(replaced);
    if (replaced) env->DeleteLocalRef(replaced);
    return nullptr;
}

// Hands the JVM a copy of the returned bytes in memory from its malloc_f.
void replaceClassData(JNIEnv* env, JVMPI_Event* event, jbyteArray replaced) {
    auto& hook = event->u.class_load_hook;
    jsize length = env->GetArrayLength(replaced);
    auto* memory = static_cast<unsigned char*>(hook.malloc_f(static_cast<unsigned int>(length)));
    if (memory) {
        env->GetByteArrayRegion(replaced, 0, length, reinterpret_cast<jbyte*>(memory));
        // The copy cannot fail for the array's own length; were it to, the
        // JVM would get bytes we never filled, so the class stays unchanged.
        if (!clearPendingException(env)) {
            hook.new_class_data = memory;
            hook.new_class_data_len = length;
        }
    }
    env->DeleteLocalRef(replaced);
}
}  // namespace

int initCallbacks(JNIEnv* env) {
    if (g_TraceClass.load()) return 1;
    jclass found = env->FindClass(kTraceClassName);
    if (clearPendingException(env) || !found) return 0;
    auto traceClass = static_cast<jclass>(env->NewGlobalRef(found));
    env->DeleteLocalRef(found);
    if (!traceClass) return 0;
    jmethodID instrument = findStaticMethod(env, traceClass, "instrumentClass", "([B)[B");
    // Without instrumentClass the front end is unusable for good: the flush
    // method is then not looked up either.
    jmethodID forceWrite =
        instrument ? findStaticMethod(env, traceClass, "forceWriteStatistictToFrontEnd", "()V") : nullptr;
    g_InstrumentClassMethod.store(instrument);
    g_ForceWriteMethod.store(forceWrite);
    publishTraceClass(env, traceClass);
    return instrument && forceWrite ? 1 : 0;
}

void handleClassLoadHook(JNIEnv* env, JVMPI_Event* event) {
    auto& hook = event->u.class_load_hook;
    hook.new_class_data = hook.class_data;
    hook.new_class_data_len = hook.class_data_len;
    if (!env || !initDone.load(std::memory_order_acquire)) return;
    // One guard for all threads: while any thread is inside the front end,
    // every class loaded (by it or by others) passes through unchanged.
    int free = 0;
    if (!hookMe.compare_exchange_strong(free, 1)) return;
    jbyteArray replaced = callInstrumentClass(env, hook.class_data, hook.class_data_len);
    hookMe.store(0);
    if (replaced) replaceClassData(env, event, replaced);
}

void flushFrontEnd(JNIEnv* env) {
    if (!env) return;
    initCallbacks(env);  // a front end not found so far is looked up once more
    jclass traceClass = g_TraceClass.load();
    jmethodID forceWrite = g_ForceWriteMethod.load();
    if (!initDone.load(std::memory_order_acquire) || !traceClass || !forceWrite) return;
    env->CallStaticVoidMethod(traceClass, forceWrite);
    clearPendingException(env);
    // From now on no object is recorded and no class instrumented.
    initDone.store(false, std::memory_order_release);
}

jlong currentThreadTimeMicros(jint kind) {
    if (kind != kThreadCpuTime || !jvmpi_interface) return 0;
    return jvmpi_interface->GetCurrentThreadCpuTime() / 1000;
}
