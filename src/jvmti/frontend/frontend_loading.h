// The Java front end qelt.trace.Trace, shipped as a jar beside
// libQuarnel.so: the host puts it on the boot class path, so one -agentpath
// flag is all a user adds, and FindClass finds it from any thread (the hook
// runs with the loader of the top Java frame, a boot class for application
// classes, and so does VMDeath after System.exit).
#ifndef QUARNEL_JVMTI_FRONTEND_FRONTEND_LOADING_H
#define QUARNEL_JVMTI_FRONTEND_FRONTEND_LOADING_H

#include <jni.h>

#include <string>

extern const char* const kFrontEndJarName;

// The path of a file named `name` in the directory of `libraryPath`.
std::string siblingPath(const std::string& libraryPath, const std::string& name);

// Adds the front-end jar beside this library to the boot class path; in
// Agent_OnLoad. A missing jar gets one line on standard error: the agent
// then runs without its front end (no reports are written).
void addFrontEndToBootClassPath();

// Initialises the front-end class, so that its settings (the sampler's
// method filters among them) are in place before the first sample; on the
// VMInit thread. A missing front end is passed over silently here.
void initialiseFrontEnd(JNIEnv* env);

// ThreadEnd, on the ending thread: when it is the thread VMInit ran on (the
// program's main), the front end is told, so that it can free what it holds
// back for the reports if the heap is nearly full.
void noteMainMayHaveEnded(JNIEnv* env);

#endif
