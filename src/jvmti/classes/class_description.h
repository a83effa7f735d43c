// What CLASS_LOAD tells of one class, as plain values read through JVMTI.
#ifndef QUARNEL_JVMTI_CLASSES_CLASS_DESCRIPTION_H
#define QUARNEL_JVMTI_CLASSES_CLASS_DESCRIPTION_H

#include <jvmti.h>

#include <string>
#include <vector>

#include "jvm/jvmpi.h"

struct TMethodDescription {
    jmethodID id;
    std::string name;
    std::string signature;
    jint startLine;  // -1 for native and abstract methods, and without a line table
    jint endLine;
};

struct TClassDescription {
    std::string name;        // dotted
    std::string sourceName;  // empty with hasSource false when the class has none
    bool hasSource = false;
    std::vector<TMethodDescription> methods;
};

// Reads the description of a class; array classes come back without methods.
TClassDescription describeClass(jclass klass);

// Delivers CLASS_LOAD for the description under this class id; the event's
// texts are the description's own.
void deliverClassLoad(JNIEnv* env, TClassDescription& description, jobjectID classId);

#endif
