// The host layer's process-wide state: the JVMTI environment, the real VM,
// the JVMPI table offered to the agent, and where the JVM's life stands.
// Set by Agent_OnLoad and by VMInit and VMDeath; never destroyed, since the
// JVM's threads keep running while the process exits.
#ifndef QUARNEL_JVMTI_HOST_STATE_H
#define QUARNEL_JVMTI_HOST_STATE_H

#include <jvmti.h>

#include <atomic>

#include "jvm/jvmpi.h"

// Set once in Agent_OnLoad, before any callback can run; the real VM by
// wrapVm (wrapped_vm.h), which hands every call but JVMPI's to it.
extern jvmtiEnv* g_HostJvmti;
extern JavaVM* g_RealVm;

// The JVMPI table the wrapped VM hands out; the agent writes NotifyEvent.
extern JVMPI_Interface g_HostInterface;

// VMInit has begun: Java objects (threads among them) can be made.
extern std::atomic<bool> g_HostLive;
// JVM_INIT_DONE is (about to be) delivered: allocations are reported from now on.
extern std::atomic<bool> g_HostInitDelivered;
// VMDeath has returned: JVMTI and JNI calls may block for ever or fail.
extern std::atomic<bool> g_HostDead;

// The calling thread's JNIEnv, or null for a thread the JVM does not know.
JNIEnv* hostCurrentEnv();

#endif
