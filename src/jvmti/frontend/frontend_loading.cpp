#include "jvmti/frontend/frontend_loading.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

#include "jvmti/host_state.h"

const char* const kFrontEndJarName = "quarnel-frontend.jar";

namespace {
const char kFrontEndClass[] = "qelt/trace/Trace";
jclass g_Trace = nullptr;
jmethodID g_HeapExhausted = nullptr;
JNIEnv* g_MainEnv = nullptr;

// The path this library was loaded from, as the dynamic loader knows it.
std::string libraryPath() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&addFrontEndToBootClassPath), &info) || !info.dli_fname)
        return std::string();
    return info.dli_fname;
}
}  // namespace

std::string siblingPath(const std::string& libraryPath, const std::string& name) {
    size_t slash = libraryPath.rfind('/');
    if (slash == std::string::npos) return name;
    return libraryPath.substr(0, slash + 1) + name;
}

void addFrontEndToBootClassPath() {
    std::string jar = siblingPath(libraryPath(), kFrontEndJarName);
    if (access(jar.c_str(), R_OK) != 0 ||
        g_HostJvmti->AddToBootstrapClassLoaderSearch(jar.c_str()) != JVMTI_ERROR_NONE) {
        std::fprintf(stderr, "Quarnel: front end %s not found; the agent runs, but writes no reports\n",
                     jar.c_str());
        std::fflush(stderr);
    }
}

void initialiseFrontEnd(JNIEnv* env) {
    jclass trace = env->FindClass(kFrontEndClass);
    // Looking a static method up initialises the class.
    if (trace) env->GetStaticMethodID(trace, "instrumentClass", "([B)[B");
    if (env->ExceptionCheck()) env->ExceptionClear();
    jmethodID exhausted = trace ? env->GetStaticMethodID(trace, "heapExhausted", "()V") : nullptr;
    if (env->ExceptionCheck()) env->ExceptionClear();
    g_Trace = exhausted ? static_cast<jclass>(env->NewGlobalRef(trace)) : nullptr;
    g_HeapExhausted = g_Trace ? exhausted : nullptr;
    g_MainEnv = env;
    if (trace) env->DeleteLocalRef(trace);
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
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (pending) {
        env->Throw(pending);
        env->DeleteLocalRef(pending);
    }
}
