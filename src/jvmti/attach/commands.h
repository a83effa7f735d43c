// The commands a later load of the library brings to the agent loaded
// already (command_line.h): each answered in the reply property, and with
// the load's result, 0 for done.
#ifndef QUARNEL_JVMTI_ATTACH_COMMANDS_H
#define QUARNEL_JVMTI_ATTACH_COMMANDS_H

#include <jni.h>

#include <string>

#include "jvmti/attach/command_line.h"

// The reply line of a command to the loaded agent.
std::string runCommand(JNIEnv* env, const TCommand& command);

// Says the reply where the tool that sent the command reads it (and an
// error on standard error too); the load's result for it.
jint answer(JNIEnv* env, const std::string& reply);

#endif
