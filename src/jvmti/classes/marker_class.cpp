#include "jvmti/classes/marker_class.h"

#include "jvmti/classes/class_description.h"

const char kCutMarkerClassName[] = "(deep stack)";
const char kCutMarkerMethodName[] = "frames left out";

namespace {
// Only their addresses are used. Aligned like a tag (its low four bits, the
// basic-type code of a class's tag, are 0: a plain class).
struct alignas(16) TCutMarkerIds {
    char classId[16];
    char method[16];
};
const TCutMarkerIds g_CutMarkerIds{};
}  // namespace

jmethodID cutMarkerMethod() {
    return reinterpret_cast<jmethodID>(const_cast<char*>(g_CutMarkerIds.method));
}

jobjectID cutMarkerClassId() {
    return reinterpret_cast<jobjectID>(const_cast<char*>(g_CutMarkerIds.classId));
}

bool isCutMarker(jmethodID method) {
    return method == cutMarkerMethod();
}

bool isCutMarkerClass(jobjectID classId) {
    return classId == cutMarkerClassId();
}

void announceCutMarker(JNIEnv* env) {
    TClassDescription description;
    description.name = kCutMarkerClassName;
    description.methods.push_back({cutMarkerMethod(), kCutMarkerMethodName, std::string(), -1, -1});
    deliverClassLoad(env, description, cutMarkerClassId());
}
