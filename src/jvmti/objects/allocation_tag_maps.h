// The tag maps new objects are tagged in. A JVMTI environment keeps its
// tags in one map behind one lock, which every allocating thread takes for
// each object: with heap tracking on, threads allocating at once spent most
// of their time waiting for each other there. So allocations are tagged in
// a few environments of the host's, each thread always in the same one, and
// each environment posts the frees of its own tags to the same callback.
// Classes, monitors and threads are tagged in the host's first environment,
// as before; an allocation tag carries the number of its map, so that the
// object of a tag is asked of the one map that holds it.
#ifndef QUARNEL_JVMTI_OBJECTS_ALLOCATION_TAG_MAPS_H
#define QUARNEL_JVMTI_OBJECTS_ALLOCATION_TAG_MAPS_H

#include <jvmti.h>

// Makes the extra environments (after the first one has its capabilities),
// when every allocation is to be tagged: each can tag objects and, when the
// first one can, report their frees. An environment the JVM refuses is left
// out; with none made (or none wanted: a sampled heap tags few objects, and
// each map is walked at exit), every object is tagged in the first one.
void prepareAllocationTagMaps(JavaVM* vm, bool everyAllocation);

// The maps: the host's first environment, then the extra ones.
int allocationTagMapCount();
jvmtiEnv* allocationTagMap(int index);

// A new allocation tag in the calling thread's map, and that map.
struct TAllocationTag {
    jlong tag;
    jvmtiEnv* map;
};
TAllocationTag newAllocationTag();

// The map an allocation tag was set in.
jvmtiEnv* mapOfAllocationTag(jlong tag);

// Switches the frees of the extra maps on, with the first one's; called
// once (free_events.h says why).
void enableAllocationTagFrees();

#endif
