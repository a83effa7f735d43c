// A class's tag, given when the host first meets the class: a new tag with
// the basic-type code an allocation of the class has (tag_ids.h), so that
// the allocation path reads the code back without asking JVMTI.
#ifndef QUARNEL_JVMTI_CLASSES_CLASS_TAGS_H
#define QUARNEL_JVMTI_CLASSES_CLASS_TAGS_H

#include <jvmti.h>

// False also when JVMTI cannot tell.
bool isArrayClass(jclass klass);

// Gives an untagged class a new tag, with its basic-type code in it; 0 when
// JVMTI refuses. Once tagging is closed (at exit) a class met then still
// gets a tag to use as its id, so that the samples of its methods are
// named, but the JVM keeps none.
jlong tagNewClass(jclass klass);

#endif
