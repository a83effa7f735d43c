// CLASS_LOAD from JVMTI: a class described to the agent with its dotted
// name, source file and methods (name, signature, first and last source
// line), under its tag as class id. A class is announced when it is
// prepared (ClassPrepare; earlier its methods are not there), the classes
// prepared before VMInit are announced at VMInit, and array classes, which
// are never prepared, when an allocation first meets them. A class is
// tagged (class_tags.h) when it is first met, and announced under that tag.
#ifndef QUARNEL_JVMTI_CLASSES_CLASS_ANNOUNCE_H
#define QUARNEL_JVMTI_CLASSES_CLASS_ANNOUNCE_H

#include <jvmti.h>

void JNICALL onClassPrepare(jvmtiEnv* jvmti, JNIEnv* env, jthread thread, jclass klass);

// Announces every prepared class that has no tag yet; on the VMInit thread.
void announceLoadedClasses(JNIEnv* env);

// The class's tag, the id the agent knows it by. A class met here for the
// first time is tagged, and announced when it is prepared or an array
// class; a class not yet prepared is announced by its ClassPrepare. 0 when
// JVMTI refuses.
jlong classTag(JNIEnv* env, jclass klass);

#endif
