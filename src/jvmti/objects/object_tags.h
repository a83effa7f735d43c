// Tagging objects through JVMTI: the id of an object, given on first use,
// and the JVMPI calls between ids and objects.
#ifndef QUARNEL_JVMTI_OBJECTS_OBJECT_TAGS_H
#define QUARNEL_JVMTI_OBJECTS_OBJECT_TAGS_H

#include <jvmti.h>

#include "jvm/jvmpi.h"

// The object's tag, giving it a new one if it has none; 0 if JVMTI refuses.
jlong objectTag(jobject object);

// The tag of a class as it is; 0 when it has none.
jlong existingTag(jobject object);

// The tag of any object as it is, in whichever map holds it; 0 when it has
// none.
jlong existingObjectTag(jobject object);

// A local reference to the object with this tag, or null when no live
// object has it.
jobject taggedObject(JNIEnv* env, jlong tag);

// JVMPI GetMethodClass, jobjectID2jobject and jobject2jobjectID: an id is
// the object's tag, a class's id its class tag.
jobjectID hostGetMethodClass(jmethodID method);
jobject hostObjectIdToObject(jobjectID id);
jobjectID hostObjectToObjectId(jobject object);

#endif
