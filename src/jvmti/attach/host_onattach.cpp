// A load that fails makes the JVM unload the library again: the first load
// fails only before anything of it is installed, and every later one is a
// further reference to the library, which stays.
#include "jvmti/attach/host_onattach.h"

#include "base/free_memory.h"
#include "jvmti/attach/command_line.h"
#include "jvmti/attach/agent_properties.h"
#include "jvmti/attach/commands.h"
#include "jvmti/attach/live_start.h"
#include "jvmti/frontend/frontend_loading.h"
#include "jvmti/host_onload.h"
#include "jvmti/objects/allocation_events.h"

namespace {
JNIEnv* attachingEnv(JavaVM* vm) {
    void* env = nullptr;
    return vm->GetEnv(&env, JNI_VERSION_1_2) == JNI_OK ? static_cast<JNIEnv*>(env) : nullptr;
}
}  // namespace

jint hostOnAttach(JavaVM* vm, char* options) {
    JNIEnv* env = attachingEnv(vm);
    TCommand command = parseCommand(options ? options : "");
    if (hostLoaded()) {
        setAllocationsHidden(true);
        std::string reply = runCommand(env, command);
        jint result = answer(env, reply);
        setAllocationsHidden(false);
        // What the reports or the last profile's records took is free now.
        if (command.kind != ECommand::Status) returnFreeMemory();
        return result;
    }
    if (command.kind == ECommand::Bad) return answer(env, "error " + command.error);
    if (command.kind != ECommand::Start)
        return answer(env, "error the agent is not running in this JVM: start it first");
    if (!env) return answer(env, "error the attaching thread has no JNI");
    std::string running = agentProperty(env, kLibraryProperty);
    if (!running.empty() && running != libraryPath())
        return answer(env, "error the agent runs from " + running + " in this JVM: send the command to that library");
    if (!claimHostLoad()) return answer(env, "error the agent is starting already");
    return answer(env, startOnLiveJvm(vm, env, command));
}
