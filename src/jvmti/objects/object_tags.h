// Tagging objects through JVMTI: the id of an object, given on first use.
#ifndef QUARNEL_JVMTI_OBJECTS_OBJECT_TAGS_H
#define QUARNEL_JVMTI_OBJECTS_OBJECT_TAGS_H

#include <jvmti.h>

// The object's tag, giving it a new one if it has none; 0 if JVMTI refuses.
jlong objectTag(jobject object);

// The object's tag as it is; 0 when it has none.
jlong existingTag(jobject object);

// A local reference to the object with this tag, or null when no live
// object has it.
jobject taggedObject(JNIEnv* env, jlong tag);

#endif
