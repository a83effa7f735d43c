// What the host tells the tool that sent it a command, and anyone who asks
// what the agent is doing: two of the JVM's agent properties, which the
// attach mechanism reads (VirtualMachine.getAgentProperties) without
// loading anything into the JVM. The program's own system properties are
// left alone.
//
//   qelt.trace.reply    the last command's answer: "ok <text>" or "error <text>"
//   qelt.trace.status   key=value pairs joined by ";", refreshed about once a second
//   qelt.trace.library  the path of the library that runs the agent
#ifndef QUARNEL_JVMTI_ATTACH_AGENT_PROPERTIES_H
#define QUARNEL_JVMTI_ATTACH_AGENT_PROPERTIES_H

#include <jni.h>

#include <string>

void setAgentProperty(JNIEnv* env, const char* key, const std::string& value);

// The value, or "" when it is not set.
std::string agentProperty(JNIEnv* env, const char* key);

// The library that runs the agent in this JVM, so that a load of another
// copy (another path to it) does not start a second agent.
constexpr const char* kLibraryProperty = "qelt.trace.library";

#endif
