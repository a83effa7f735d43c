// The host layer's start: what Agent_OnLoad does.
#ifndef QUARNEL_JVMTI_HOST_ONLOAD_H
#define QUARNEL_JVMTI_HOST_ONLOAD_H

#include <jni.h>

// Gets JVMTI, adds the capabilities, installs the callbacks, puts the front
// end on the boot class path, builds the JVMPI table and runs the agent's
// own start-up on a VM that answers GetEnv for JVMPI with that table, with
// the same option string. Its result is the agent's; without options (none,
// or no field in them) it says how to give them and fails.
jint hostOnLoad(JavaVM* vm, char* options);

#endif
