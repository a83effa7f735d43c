// The JVMTI callbacks of the host, installed once in Agent_OnLoad.
#ifndef QUARNEL_JVMTI_EVENT_CALLBACKS_H
#define QUARNEL_JVMTI_EVENT_CALLBACKS_H

// False when JVMTI refuses the callbacks.
bool installEventCallbacks();

#endif
