// notifyEvent: the one JVMPI event callback of the agent.
#ifndef QUARNEL_AGENT_DISPATCHER_H
#define QUARNEL_AGENT_DISPATCHER_H

#include "jvm/jvmpi.h"

// Called by the JVM, on whatever thread the event happens in.
extern "C" void notifyEvent(JVMPI_Event* event);

#endif
