// The requested OBJECT_DUMP, which JVMTI has no counterpart for: the host
// builds the record itself and delivers it synchronously inside
// RequestEvent, on the calling thread. The record holds what the agent
// reads: the kind byte 0x21 (an instance dump), the object's id (its tag),
// the id of its class; the ids are pointer-sized and unaligned, and
// data_len is set. An id that names no live object gets no dump.
#ifndef QUARNEL_JVMTI_OBJECTS_OBJECT_DUMP_H
#define QUARNEL_JVMTI_OBJECTS_OBJECT_DUMP_H

#include <jni.h>

#include <vector>

#include "jvm/jvmpi.h"

// The record's bytes for an object and its class.
std::vector<char> objectDumpRecord(jobjectID objectId, jobjectID classId);

// JVMPI RequestEvent: only OBJECT_DUMP is offered.
jint hostRequestEvent(jint eventType, void* arg);

#endif
