// The front end's class, qelt.trace.Trace, once the JVM is live: initialised
// at VMInit, and told when the program's main thread ends.
#ifndef QUARNEL_JVMTI_FRONTEND_FRONTEND_CLASS_H
#define QUARNEL_JVMTI_FRONTEND_FRONTEND_CLASS_H

#include <jni.h>

// Initialises the front-end class, so that its settings (the sampler's
// method filters among them) are in place before the first sample; on the
// VMInit thread. A missing front end is passed over silently here.
void initialiseFrontEnd(JNIEnv* env);

// The front-end class as initialiseFrontEnd found it (a global reference,
// kept for good), or null without a front end.
jclass frontEndClass();

// ThreadEnd, on the ending thread: when it is the thread VMInit ran on (the
// program's main), the front end is told, so that it can free what it holds
// back for the reports if the heap is nearly full.
void noteMainMayHaveEnded(JNIEnv* env);

#endif
