// CLASS_LOAD events built from fuzzed names, signatures and method counts:
// every method resolves to the display name of the class that declared it
// last, and the registry never holds more than was loaded.
#include <map>
#include <optional>
#include <vector>

#include "fuzz_support.h"
#include "registry/jvm_info.h"

namespace {
std::optional<std::string> maybeText(fuzz::TInput& input, size_t limit) {
    // Past the end of the input byte() gives 0, so a text read there is absent rather than empty.
    if (input.byte() % 5 == 0) return std::nullopt;
    return input.text(limit);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TInput input(data, size);
    fuzz::loadAgent("0");
    std::map<jmethodID, std::string> expected;
    std::map<jobjectID, std::string> classNames;
    // The class count, 1 to 6, takes the first byte. An empty input loads no class at all, and the
    // counts below must then be zero.
    for (int c = 0, classes = 1 + input.byte() % 6; c < classes && !input.empty(); ++c) {
        jobjectID classId = sim::objectId(1 + input.byte() % 8);
        std::optional<std::string> className = maybeText(input, 30);
        std::optional<std::string> source = maybeText(input, 10);
        std::vector<sim::MethodSpec> methods;
        // Ids are drawn from 1 to 32 for all classes together, so a later class can take over a
        // method of an earlier one, and one class can list an id twice.
        for (int m = 0, count = input.byte() % 20; m < count; ++m) {
            // The braces fix the order in which the input is read. The last two numbers are
            // independent, -10 to 4989 and 0 to 4999, so the first may be negative or exceed the
            // second.
            methods.push_back({sim::methodId(1 + input.byte() % 32), maybeText(input, 20),
                               maybeText(input, 20), static_cast<jint>(input.number(5000)) - 10,
                               static_cast<jint>(input.number(5000))});
        }
        sim::ClassLoadEvent load(classId, className, source, methods);
        fuzz::jvm().deliver(load.event());
        if (classNames.count(classId)) continue;  // a repeated id changes nothing
        std::string name = className.value_or("???");
        classNames[classId] = name;
        for (const sim::MethodSpec& method : methods)
            expected[method.id] =
                name + "." + method.name.value_or("???") + "(" + method.signature.value_or("") + ")";
    }
    TJVMInfo& registry = *TJVMInfo::instance();
    FUZZ_CHECK(registry.classCount() == classNames.size());
    FUZZ_CHECK(registry.methodCount() == expected.size());
    for (const auto& entry : expected) FUZZ_CHECK(registry.getMethodName(entry.first) == entry.second);
    for (const auto& entry : classNames) FUZZ_CHECK(registry.getClass(entry.first)->m_Name == entry.second);
    // Id 100 lies outside the 1 to 32 used above, so it stays unknown.
    FUZZ_CHECK(registry.getMethodName(sim::methodId(100)) == "???");
    return 0;
}
