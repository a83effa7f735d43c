// What the host knows of the run that the front end records beside the
// reports, handed over as system properties just before JVM_SHUT_DOWN. The
// front end would otherwise load the JVM's management classes at exit to
// count the classes, which costs a run more than anything else it does then
// (each class it loads is also described to the agent).
#ifndef QUARNEL_JVMTI_FRONTEND_RUN_FACTS_H
#define QUARNEL_JVMTI_FRONTEND_RUN_FACTS_H

#include <jni.h>

#include <string>

// "qelt.trace.classesLoaded": the classes (not array classes) the JVM has
// loaded at this moment; "qelt.trace.agentOptions": the option string the
// agent was loaded with (the front end cannot always find it on the
// command line: javac's -J-agentpath, an attach); with heap tracking,
// "qelt.trace.heapSamplingBytes": the mean interval the allocations are
// sampled at, as the host uses it (0: every one). Nothing is set when JVMTI
// or JNI refuse.
void publishRunFacts(JNIEnv* env);

// At Agent_OnLoad: the option string, kept for the run record.
void keepAgentOptions(const char* options);

// Sets a system property the front end reads; a failure changes nothing.
void setSystemProperty(JNIEnv* env, const char* key, const std::string& value);

#endif
