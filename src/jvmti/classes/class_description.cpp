/*
 * Reads a class through JVMTI into plain strings and line numbers, then builds a JVMPI event that
 * points at them. Whatever JVMTI refuses stays empty or at its default and the reading goes on, so
 * a class with gaps is still delivered.
 */
#include "jvmti/classes/class_description.h"

#include "jvmti/classes/class_names.h"
#include "jvmti/event_control.h"
#include "jvmti/host_state.h"
#include "jvmti/jvmti_memory.h"
#include "jvmti/stacks/line_cache.h"

namespace {
constexpr jint kNoLine = -1;

// First and last source line: the lines of the method's first and last
// bytecode locations.
void readLines(TMethodDescription& method) {
    jlocation start = 0, end = 0;
    method.startLine = method.endLine = kNoLine;
    // Both lines are already kNoLine, so each early return leaves the pair unknown together. JVMTI
    // gives a native method a start of -1.
    if (g_HostJvmti->GetMethodLocation(method.id, &start, &end) != JVMTI_ERROR_NONE || start < 0) return;
    std::vector<TLineEntry> table = fetchLineTable(method.id);
    if (table.empty()) return;
    method.startLine = lineForLocation(table, start);
    // This is the line of the last bytecode, not the highest line in the table: code the compiler
    // placed last may come from an earlier line.
    method.endLine = lineForLocation(table, end);
}

TMethodDescription describeMethod(jmethodID id) {
    TMethodDescription method{id, std::string(), std::string(), kNoLine, kNoLine};
    TJvmtiMemory<char> name, signature;
    if (g_HostJvmti->GetMethodName(id, name.out(), signature.out(), nullptr) == JVMTI_ERROR_NONE) {
        if (name) method.name = name.get();
        if (signature) method.signature = signature.get();
    }
    readLines(method);
    return method;
}
}  // namespace

TClassDescription describeClass(jclass klass) {
    TClassDescription description;
    TJvmtiMemory<char> signature;
    if (g_HostJvmti->GetClassSignature(klass, signature.out(), nullptr) == JVMTI_ERROR_NONE)
        description.name = dottedClassName(signature.get());
    TJvmtiMemory<char> source;
    // JVMTI answers with an error when the class file names no source, so hasSource stays false.
    if (g_HostJvmti->GetSourceFileName(klass, source.out()) == JVMTI_ERROR_NONE && source) {
        description.sourceName = source.get();
        description.hasSource = true;
    }
    jint count = 0;
    TJvmtiMemory<jmethodID> methods;
    // A failed call need not have set count; zeroing it keeps the loop from reading an array that
    // was not filled.
    if (g_HostJvmti->GetClassMethods(klass, &count, methods.out()) != JVMTI_ERROR_NONE) count = 0;
    description.methods.reserve(static_cast<size_t>(count));
    for (jint i = 0; i < count; ++i) description.methods.push_back(describeMethod(methods.get()[i]));
    return description;
}

void deliverClassLoad(JNIEnv* env, TClassDescription& description, jobjectID classId) {
    // The event points into the description, which lives until the agent
    // returns; the agent copies what it keeps.
    auto text = [](std::string& value) { return &value[0]; };
    // A name JVMTI would not give is no name: the agent shows its "???".
    auto nameOrNull = [&text](std::string& name) { return name.empty() ? nullptr : text(name); };
    // The entries hold pointers into description.methods, so neither vector may change or go away
    // before the delivery below returns.
    std::vector<JVMPI_Method> methods;
    methods.reserve(description.methods.size());
    // A missing name goes out as null but a missing signature as "": the first character of an
    // empty std::string is its terminator.
    for (TMethodDescription& method : description.methods)
        methods.push_back(
            {nameOrNull(method.name), text(method.signature), method.startLine, method.endLine, method.id});
    JVMPI_Event event{};
    event.event_type = JVMPI_EVENT_CLASS_LOAD;
    event.env_id = env;
    event.u.class_load.class_name = nameOrNull(description.name);
    event.u.class_load.source_name = description.hasSource ? text(description.sourceName) : nullptr;
    event.u.class_load.num_methods = static_cast<jint>(methods.size());
    // data() of an empty vector may be any pointer, so a class without methods passes null
    // explicitly.
    event.u.class_load.methods = methods.empty() ? nullptr : methods.data();
    event.u.class_load.class_id = classId;
    deliverIfWanted(event);
}
