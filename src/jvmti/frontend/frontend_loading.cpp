/*
 * Finds the front-end jar through the path the dynamic loader reports for this library's own code,
 * and hands it to JVMTI, so g_HostJvmti must be set beforehand.
 */
#include "jvmti/frontend/frontend_loading.h"

#include <dlfcn.h>
#include <unistd.h>

#include "jvmti/host_state.h"
#include "jvmti/host_warning.h"

const char* const kFrontEndJarName = "quarnel-frontend.jar";

std::string libraryPath() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&addFrontEndToBootClassPath), &info) || !info.dli_fname)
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

void addFrontEndToBootClassPath() {
    std::string jar = siblingPath(libraryPath(), kFrontEndJarName);
    if (access(jar.c_str(), R_OK) != 0 ||
        g_HostJvmti->AddToBootstrapClassLoaderSearch(jar.c_str()) != JVMTI_ERROR_NONE) {
        hostWarning("front end %s not found; the agent runs, but writes no reports", jar.c_str());
    }
}
