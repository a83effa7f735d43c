// Source lines from bytecode locations. JVMTI stack frames and methods give
// bytecode locations; JVMPI gave source line numbers, with negative values
// for frames that have none.
#ifndef QUARNEL_JVMTI_STACKS_LINE_NUMBERS_H
#define QUARNEL_JVMTI_STACKS_LINE_NUMBERS_H

#include <jni.h>

#include <vector>

// JVMPI's line numbers for frames without a source line.
constexpr jint kNoLineNumber = -1;      // no line table, or a location it does not cover
constexpr jint kNativeLineNumber = -3;  // a native method

// The location JVMTI gives for a frame of a native method.
constexpr jlong kNativeLocation = -1;

// One row of a method's line table: from this location on, this line.
struct TLineEntry {
    jlong start;
    jint line;
};

// Sorts a line table by location, as lineForLocation needs it.
void sortLineTable(std::vector<TLineEntry>& table);

// The source line of a location in a method with this (sorted) table: the
// line of the last row starting at or before it. kNativeLineNumber for the
// native location, kNoLineNumber when no row covers it.
jint lineForLocation(const std::vector<TLineEntry>& sortedTable, jlong location);

#endif
