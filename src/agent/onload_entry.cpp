// The library's entry point for the JVM. The only symbols the library
// exports are the entry points and the front end's natives.
#include "agent/entry_points.h"
#include "agent/startup.h"

extern "C" JNIEXPORT jint JNICALL JVM_OnLoad(JavaVM* vm, char* options, void* /*reserved*/) {
    return startAgent(vm, options);
}
