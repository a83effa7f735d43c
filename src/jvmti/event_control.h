// Which JVMPI events the agent asked for, the JVMTI events behind them (and
// those the host switches for itself), and the delivery of a JVMPI event to
// the agent's NotifyEvent.
#ifndef QUARNEL_JVMTI_EVENT_CONTROL_H
#define QUARNEL_JVMTI_EVENT_CONTROL_H

#include "jvm/jvmpi.h"

// JVMPI EnableEvent and DisableEvent. JVMPI_SUCCESS for the events the host
// offers, JVMPI_NOT_AVAILABLE for the others.
jint hostEnableEvent(jint eventType, void* arg);
jint hostDisableEvent(jint eventType, void* arg);

// True when the agent has enabled this JVMPI event.
bool agentWants(jint eventType);

// Hands the event to the agent's NotifyEvent, on the calling thread. The
// caller holds no host lock.
void deliverEvent(JVMPI_Event& event);

// Delivers the event only when the agent has enabled its type.
void deliverIfWanted(JVMPI_Event& event);

// An event of nothing but its type and the thread's env (JVM_INIT_DONE,
// JVM_SHUT_DOWN, THREAD_END), when the agent wants it.
void deliverThreadEvent(jint eventType, JNIEnv* env);

// Turns on the JVMTI events the host needs whatever the agent enables.
void enableHostEvents();

// The JVMTI events the host switches for its own work, when it needs them:
// ClassLoad, for the signal walker, which reads the event's flag to know
// that method ids are made for every class (true when on);
bool enableClassLoadForWalks();
// GarbageCollectionFinish, so that the heap reports know a collection ended;
void enableCollectionEnds();
// VMObjectAlloc, on JDKs where a clone loses its tag (true when on);
bool enableCloneAllocations();
// and at exit, once no object may be tagged any more, off go the allocation
// events (the agent's flag stays: it still wants them, they just end).
void disableAllocationsForExit();

#endif
