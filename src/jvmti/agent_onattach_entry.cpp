// The library's entry point for a load into a running JVM (the attach
// mechanism: jcmd <pid> JVMTI.agent_load, VirtualMachine.loadAgentPath):
// the first starts the agent, each later one brings it a command.
#include "agent/entry_points.h"
#include "jvmti/attach/host_onattach.h"

extern "C" JNIEXPORT jint JNICALL Agent_OnAttach(JavaVM* vm, char* options, void* /*reserved*/) {
    return hostOnAttach(vm, options);
}
