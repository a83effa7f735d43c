// Object ids are JVMTI tags. A tag stays with its object through every
// collection and is never reused, so the ids the agent keeps never move and
// no OBJECT_MOVE is ever needed. Tags come from one counter, stepped by 16:
// the low four bits of a class's tag hold the basic-type code of the class
// (JVMPI_CLASS for arrays of objects, JVMPI_INT and the other primitive
// codes for primitive arrays, 0 for every other class), which the
// allocation path reads back without asking JVMTI what the class is.
// Objects tagged as they are allocated carry code 1, which no class has, so
// that their frees can be told from those of classes and monitors.
#ifndef QUARNEL_JVMTI_OBJECTS_TAG_IDS_H
#define QUARNEL_JVMTI_OBJECTS_TAG_IDS_H

#include <jni.h>

#include <cstdint>

#include "jvm/jvmpi.h"

// A tag never handed out before, carrying the basic-type code (0 to 15).
jlong newTag(jint basicTypeCode = JVMPI_NORMAL_OBJECT);

constexpr jint kAllocationTagCode = 1;

// Allocation tags number their map too (allocation_tag_maps.h); their code
// keeps them apart from every other tag.
inline jlong allocationTagOfNumber(jlong number) {
    return (number << 4) | kAllocationTagCode;
}
inline jlong numberOfTag(jlong tag) {
    return tag >> 4;
}

inline bool isAllocationTag(jlong tag) {
    return (tag & 0xF) == kAllocationTagCode;
}

// The basic-type code carried by a class's tag.
inline jint basicTypeOfTag(jlong tag) {
    return static_cast<jint>(tag & 0xF);
}

// The JVMPI id of a tag and back; tag 0 (untagged) is the null id.
inline jobjectID idOfTag(jlong tag) {
    return reinterpret_cast<jobjectID>(static_cast<uintptr_t>(tag));
}
inline jlong tagOfId(jobjectID id) {
    return static_cast<jlong>(reinterpret_cast<uintptr_t>(id));
}

#endif
