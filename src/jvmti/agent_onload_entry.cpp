// The library's entry point for -agentpath and -agentlib: the agent hosted
// on JVMTI.
#include "agent/entry_points.h"
#include "jvmti/host_onload.h"

extern "C" JNIEXPORT jint JNICALL Agent_OnLoad(JavaVM* vm, char* options, void* /*reserved*/) {
    return hostOnLoad(vm, options);
}
