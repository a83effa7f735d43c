// The host layer's start: what Agent_OnLoad does, and the part of it that a
// load into a running JVM (Agent_OnAttach) does too.
#ifndef QUARNEL_JVMTI_HOST_ONLOAD_H
#define QUARNEL_JVMTI_HOST_ONLOAD_H

#include <jni.h>

#include <string>

// Gets JVMTI, adds the capabilities, installs the callbacks, puts the front
// end on the class path (frontend_loading.h), builds the JVMPI table and runs the agent's
// own start-up on a VM that answers GetEnv for JVMPI with that table, with
// the option string's own fields; its key=value settings go to the front
// end. Its result is the agent's; without options (none, or no field in
// them) it says how to give them and fails.
jint hostOnLoad(JavaVM* vm, char* options);

// The first load of this library in the process claims it: true once.
bool claimHostLoad();
bool hostLoaded();

// Everything but the agent's start: the VM the agent is to get, or null
// after one line saying what failed (nothing is left installed then).
// heapSampling: the start's heapSampling=<size> value, "" for none.
JavaVM* prepareHost(JavaVM* vm, const char* options, const std::string& heapSampling);

// The start-up settings (key=value fields of the option string), for the
// front end at VMInit.
const std::string& startupSettings();

#endif
