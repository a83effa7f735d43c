// Clones on JDKs where they lose their tags. From JDK 20 the JVM's tag map
// finds an object by its identity hash, which SetTag puts in the object's
// header. Object.clone, outside C2's intrinsic, reports the new object while
// it is still empty and then copies the original's body and resets the
// header: the hash is gone, and the tag with it (the object lives on without
// one, invisible to GetTag and to heap iterations). So there a clone of a
// cloneable class is tagged when the JVM reports it again, as a VM-made
// object, once the copy is done.
#ifndef QUARNEL_JVMTI_OBJECTS_CLONE_TAGGING_H
#define QUARNEL_JVMTI_OBJECTS_CLONE_TAGGING_H

#include <jni.h>

// At VMInit, when the agent wants allocations and this JDK's clones lose
// their tags: switches the VM-made objects' event on.
void prepareCloneTagging(JNIEnv* env);

// True when clones are tagged at their VM-made object's event.
bool cloneTaggingOn();

// True when the calling thread's top frame is Object.clone: the allocation
// being reported is a clone's.
bool madeByClone();

#endif
