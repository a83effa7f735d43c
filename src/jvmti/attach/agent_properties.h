// What the host tells the tool that sent it a command, and anyone who asks
// what the agent is doing: two of the JVM's agent properties, which the
// attach mechanism reads (VirtualMachine.getAgentProperties) without
// loading anything into the JVM. The program's own system properties are
// left alone.
//
//   qelt.trace.reply    the last command's answer: "ok <text>" or "error <text>"
//   qelt.trace.status   key=value pairs joined by ";", refreshed about once a second
#ifndef QUARNEL_JVMTI_ATTACH_AGENT_PROPERTIES_H
#define QUARNEL_JVMTI_ATTACH_AGENT_PROPERTIES_H

#include <jni.h>

#include <string>

void setAgentProperty(JNIEnv* env, const char* key, const std::string& value);

#endif
