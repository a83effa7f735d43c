// Class names as the agent expects them, from JVMTI's type signatures.
// JVMTI names a class by its signature ("Ljava/lang/String;", "[I"); JVMPI
// gave the dotted name ("java.lang.String"), and array classes get the
// element type followed by "[]" per dimension ("int[]").
#ifndef QUARNEL_JVMTI_CLASSES_CLASS_NAMES_H
#define QUARNEL_JVMTI_CLASSES_CLASS_NAMES_H

#include <jni.h>

#include <string>

// The dotted name of the class with this signature; empty for a null or
// empty signature. Text that is not a valid signature comes back with its
// slashes turned into dots, so nothing is lost.
std::string dottedClassName(const char* signature);

// The basic-type code of an allocation whose class has this signature:
// JVMPI_CLASS for arrays of objects (arrays of arrays included), the
// primitive code (JVMPI_INT, ...) for primitive arrays, JVMPI_NORMAL_OBJECT
// for everything else.
jint basicTypeOfSignature(const char* signature);

#endif
