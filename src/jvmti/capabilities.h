// The JVMTI capabilities the host layer asks for in Agent_OnLoad.
#ifndef QUARNEL_JVMTI_CAPABILITIES_H
#define QUARNEL_JVMTI_CAPABILITIES_H

// Adds every wanted capability this JVM can give; prints one line naming
// those it cannot (their features then stay silent). False when none could
// be added at all.
bool addHostCapabilities();

#endif
