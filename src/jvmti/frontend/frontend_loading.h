// The Java front end qelt.trace.Trace, shipped as a jar beside
// libQuarnel.so: at start-up the host puts it on the boot class path, so one
// -agentpath flag is all a user adds, and FindClass finds it from any thread
// (the hook runs with the loader of the top Java frame, a boot class for
// application classes, and so does VMDeath after System.exit). Loaded into a
// running JVM, it goes on the system class path instead (frontend_loading.cpp
// says why). The class itself, once the JVM is live, is frontend_class.h's.
#ifndef QUARNEL_JVMTI_FRONTEND_FRONTEND_LOADING_H
#define QUARNEL_JVMTI_FRONTEND_FRONTEND_LOADING_H

#include <string>

extern const char* const kFrontEndJarName;

// The path of a file named `name` in the directory of `libraryPath`.
std::string siblingPath(const std::string& libraryPath, const std::string& name);

// Adds the front-end jar beside this library to the boot class path in
// Agent_OnLoad, to the system class path in a live JVM. A missing jar gets one line on standard error: the agent
// then runs without its front end (no reports are written).
void addFrontEndToClassPath();

// The path this library was loaded from, as the dynamic loader knows it.
std::string libraryPath();

#endif
