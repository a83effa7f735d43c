// What Agent_OnAttach does: on a JVM without the agent, starts it as the
// command says; on one that has it, runs the command.
#ifndef QUARNEL_JVMTI_ATTACH_HOST_ONATTACH_H
#define QUARNEL_JVMTI_ATTACH_HOST_ONATTACH_H

#include <jni.h>

jint hostOnAttach(JavaVM* vm, char* options);

#endif
