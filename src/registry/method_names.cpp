// Display names of methods, type names of objects, and the method filters.
#include <cstring>

#include "registry/jvm_info.h"

// Holds m_ClassLock across all the look-ups, so method, owner and class come from one state of the
// registry.
bool TJVMInfo::lookupMethodName(jmethodID method, std::string& name) const {
    CLocker<TMutex> lock(m_ClassLock);
    auto methodRecord = m_Methods.find(method);
    auto owner = m_MethodClasses.find(method);
    if (methodRecord == m_Methods.end() || owner == m_MethodClasses.end()) {
        name = "???";
        return false;
    }
    // The owner's current id names it; an id no longer registered names "unknown".
    auto classRecord = findClassLocked(owner->second->m_ClassId.load(std::memory_order_relaxed));
    // Mixing a member with a temporary makes this a copied string, which the reference keeps
    // alive.
    const std::string& className = classRecord ? classRecord->m_Name : std::string("unknown");
    const TJVMMethodInfo& info = *methodRecord->second;
    name.clear();
    // The 3 covers ".", "(" and ")": class Foo, method bar and signature int give Foo.bar(int), 3
    // + 3 + 3 + 3 = 12 characters.
    name.reserve(className.size() + info.m_Name.size() + info.m_Signature.size() + 3);
    name.append(className).append(".").append(info.m_Name).append("(");
    name.append(info.m_Signature).append(")");
    return true;
}

std::string TJVMInfo::getMethodName(jmethodID method) const {
    std::string name;
    lookupMethodName(method, name);
    return name;
}

std::string getMethodName(jmethodID method) {
    return TJVMInfo::instance()->getMethodName(method);
}

// The basic-type codes never touch classRecord; JVMPI_CLASS and the default dereference it, so
// those need a non-null record.
std::string getTypeName(std::shared_ptr<TJVMClassInfo> classRecord, jint code) {
    switch (code) {
        case JVMPI_CLASS:
            return classRecord->m_Name + "[]";
        case JVMPI_BOOLEAN:
            return "boolean[]";
        case JVMPI_BYTE:
            return "byte[]";
        case JVMPI_CHAR:
            return "char[]";
        case JVMPI_SHORT:
            return "short[]";
        case JVMPI_INT:
            return "int[]";
        case JVMPI_LONG:
            return "long[]";
        case JVMPI_FLOAT:
            return "float[]";
        case JVMPI_DOUBLE:
            return "double[]";
        default:
            return classRecord->m_Name;
    }
}

namespace {
const char kKeepOnly[] = "__P__";
const char kMask[] = "__M__";
// Length of both markers; isVisibleName cuts this many characters off either kind.
constexpr size_t kMarkerLength = 5;

bool startsWith(const std::string& text, const char* prefix, size_t length) {
    return text.size() >= length && std::memcmp(text.data(), prefix, length) == 0;
}
}  // namespace

// A name must pass every marked filter; unmarked ones are skipped, and an empty list shows
// everything. With "__P__a" and "__P__b" together no name passes, as none starts with both.
bool isVisibleName(const std::string& name, const TFilterList::TFilters& filters) {
    for (const std::string& filter : filters) {
        bool keepOnly = startsWith(filter, kKeepOnly, kMarkerLength);
        if (!keepOnly && !startsWith(filter, kMask, kMarkerLength)) continue;
        // A bare marker leaves an empty prefix, which matches every name: "__P__" alone hides
        // nothing, "__M__" alone hides everything.
        bool matches = startsWith(name, filter.data() + kMarkerLength, filter.size() - kMarkerLength);
        if (keepOnly != matches) return false;
    }
    return true;
}

bool isVisibleMethod(jmethodID method) {
    return isVisibleName(getMethodName(method), g_Filters.snapshot());
}
