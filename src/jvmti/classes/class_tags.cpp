// A class's basic-type code comes from its signature; the tag is set inside
// a tagging section, like every tag the host sets.
#include "jvmti/classes/class_tags.h"

#include "jvm/jvmpi.h"
#include "jvmti/classes/class_names.h"
#include "jvmti/host_state.h"
#include "jvmti/jvmti_memory.h"
#include "jvmti/objects/tag_gate.h"
#include "jvmti/objects/tag_ids.h"

namespace {
// The basic-type code an allocation of this class has.
jint basicTypeOfClass(jclass klass) {
    if (!isArrayClass(klass)) return JVMPI_NORMAL_OBJECT;
    TJvmtiMemory<char> signature;
    if (g_HostJvmti->GetClassSignature(klass, signature.out(), nullptr) != JVMTI_ERROR_NONE)
        return JVMPI_CLASS;
    return basicTypeOfSignature(signature.get());
}
}  // namespace

bool isArrayClass(jclass klass) {
    jboolean isArray = JNI_FALSE;
    return g_HostJvmti->IsArrayClass(klass, &isArray) == JVMTI_ERROR_NONE && isArray;
}

jlong tagNewClass(jclass klass) {
    jlong tag = newTag(basicTypeOfClass(klass));
    TTaggingSection section;
    if (!section.open()) return tag;
    return g_HostJvmti->SetTag(klass, tag) == JVMTI_ERROR_NONE ? tag : 0;
}
