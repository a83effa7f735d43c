// Filter text through setNativeFilters, then visibility tests of fuzzed
// names, checked against a plain statement of the filter rules.
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "registry/filter_list.h"
#include "registry/jvm_info.h"

namespace {
// A text shorter than the prefix does not match, and an empty prefix matches every text.
bool beginsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// With "__P__pkg." and "__M__pkg.x", "pkg.y" is visible while "pkg.x1" and "java.A" are not. Two
// "__P__" filters must both match. The prefix test comes first because substr(5) throws on a
// filter shorter than five characters.
bool expectedVisible(const std::string& name, const std::vector<std::string>& filters) {
    bool visible = true;
    for (const std::string& filter : filters) {
        if (beginsWith(filter, "__P__") && !beginsWith(name, filter.substr(5))) visible = false;
        if (beginsWith(filter, "__M__") && beginsWith(name, filter.substr(5))) visible = false;
    }
    return visible;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TInput input(data, size);
    fuzz::loadAgent("0");
    std::vector<std::string> names;
    // The names are read before the filters, since rest() uses up the input.
    for (int i = 0, count = input.byte() % 8; i < count; ++i) names.push_back(input.text(40));
    std::string filterBytes = input.rest();
    Java_qelt_trace_Trace_setNativeFilters(fuzz::mainEnv(), nullptr, fuzz::byteArray(filterBytes));

    // What the agent kept: the text up to the first zero byte, cut at commas.
    std::vector<std::string> kept;
    std::string text = filterBytes.substr(0, filterBytes.find('\0'));
    size_t start = 0;
    // The bound includes text.size(), so an empty text or one ending in a comma yields a last
    // empty piece, which is dropped: "a,,b," keeps "a" and "b".
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string piece =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!piece.empty()) kept.push_back(piece);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    FUZZ_CHECK(g_Filters.snapshot() == kept);
    names.push_back("???");
    for (const std::string& name : names)
        FUZZ_CHECK(isVisibleName(name, kept) == expectedVisible(name, kept));
    // No class was loaded for this agent, so method 1 has only the placeholder name and must be
    // filtered by it.
    FUZZ_CHECK(isVisibleMethod(sim::methodId(1)) == expectedVisible("???", kept));
    return 0;
}
