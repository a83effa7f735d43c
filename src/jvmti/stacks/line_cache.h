// Source lines of stack frames, with each method's line table fetched from
// JVMTI once and kept for the life of the process (method ids are never
// reused, and a line table never changes).
#ifndef QUARNEL_JVMTI_STACKS_LINE_CACHE_H
#define QUARNEL_JVMTI_STACKS_LINE_CACHE_H

#include <jvmti.h>

#include <vector>

#include "jvmti/stacks/line_numbers.h"

// The source line of a frame (JVMPI's negative codes where there is none).
// Called on any thread; takes only a leaf lock, never across a JVMTI call.
jint frameLine(jmethodID method, jlocation location);

// The method's line table from JVMTI, sorted; empty when it has none.
std::vector<TLineEntry> fetchLineTable(jmethodID method);

#endif
