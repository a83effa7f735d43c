#include "jvmti/frontend/frontend_loading.h"

#include <dlfcn.h>
#include <unistd.h>

#include "jvmti/host_state.h"
#include "jvmti/host_warning.h"

const char* const kFrontEndJarName = "quarnel-frontend.jar";

std::string libraryPath() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&addFrontEndToClassPath), &info) || !info.dli_fname)
        return std::string();
    return info.dli_fname;
}

std::string siblingPath(const std::string& libraryPath, const std::string& name) {
    size_t slash = libraryPath.rfind('/');
    // A path without a slash yields the bare name, relative to the working directory;
    // /opt/q/libQuarnel.so yields /opt/q/quarnel-frontend.jar.
    if (slash == std::string::npos) return name;
    return libraryPath.substr(0, slash + 1) + name;
}

namespace {
// A live JVM that appends to the boot class path gives up class sharing for
// every other loader, and says so on its standard error: the system class
// path loses nothing there, as the host finds the front end's classes from
// the attaching thread, which looks them up there, and keeps them. A system
// loader that takes no appends (-Djava.system.class.loader) gets the boot
// class path still.
bool addToLiveJvm(const char* jar) {
    return g_HostJvmti->AddToSystemClassLoaderSearch(jar) == JVMTI_ERROR_NONE ||
           g_HostJvmti->AddToBootstrapClassLoaderSearch(jar) == JVMTI_ERROR_NONE;
}
}  // namespace

void addFrontEndToClassPath() {
    std::string jar = siblingPath(libraryPath(), kFrontEndJarName);
    jvmtiPhase phase = JVMTI_PHASE_ONLOAD;
    g_HostJvmti->GetPhase(&phase);
    bool added = access(jar.c_str(), R_OK) == 0 &&
                 (phase == JVMTI_PHASE_LIVE
                      ? addToLiveJvm(jar.c_str())
                      : g_HostJvmti->AddToBootstrapClassLoaderSearch(jar.c_str()) == JVMTI_ERROR_NONE);
    if (!added) hostWarning("front end %s not found; the agent runs, but writes no reports", jar.c_str());
}
