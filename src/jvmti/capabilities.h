// The JVMTI capabilities the host layer asks for in Agent_OnLoad.
#ifndef QUARNEL_JVMTI_CAPABILITIES_H
#define QUARNEL_JVMTI_CAPABILITIES_H

// Adds every wanted capability this JVM can give; prints, for each it
// cannot, one line on standard error saying what the reports lack without
// it. False when none could be added at all.
bool addHostCapabilities();

#endif
