// libQuarnel.so lives inside someone else's process: it exports its entry
// points and the front end's natives, and nothing that could clash.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {
// Runs nm over the built library, gathers the dynamic symbols it defines into a set, and compares
// that set with a fixed list in both directions. An extra export fails as surely as a missing one,
// so adding, renaming or dropping an entry point means changing the list too. If the pipe cannot
// be opened the set stays empty, and the test stops there before comparing.
std::set<std::string> definedDynamicSymbols(const std::string& library) {
    std::string command = "nm -D --defined-only '" + library + "' 2>&1";
    std::set<std::string> names;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return names;
    char line[4096];
    while (fgets(line, sizeof line, pipe)) {
        std::istringstream fields(line);
        std::string address, kind, name;
        // The name is the third word: "0000000000001130 T JVM_OnLoad" adds JVM_OnLoad. A line of
        // fewer than three words adds nothing.
        if (fields >> address >> kind >> name) names.insert(name);
    }
    pclose(pipe);
    return names;
}

const std::set<std::string> kEntryPoints = {
    "JVM_OnLoad",
    "Agent_OnLoad",
    "Agent_OnAttach",
    "Java_qelt_trace_Trace_getCurrentThreadTime",
    "Java_qelt_trace_Trace_nativeEnter",
    "Java_qelt_trace_Trace_nativeLeave",
    "Java_qelt_trace_Trace_setNativeFilters",
    "Java_qelt_trace_Trace_getSamplingData",
    "Java_qelt_trace_Trace_getEarlierTrees",
    "Java_qelt_trace_Trace_getHeapInfo",
    "Java_qelt_trace_Trace_getAllocationSites",
    "Java_qelt_trace_Trace_getAllocationSiteAges",
    "Java_qelt_trace_Trace_getHeapErrors",
    "Java_qelt_trace_Trace_getAllocationSiteErrors",
    "Java_qelt_trace_Trace_getThreadCpuTimes",
};

}  // namespace

TEST(ExportedSymbols, OnlyTheEntryPoints) {
    std::set<std::string> exported = definedDynamicSymbols(QUARNEL_LIBRARY_PATH);
    ASSERT_FALSE(exported.empty()) << "nm found nothing in " << QUARNEL_LIBRARY_PATH;
    for (const std::string& name : exported) EXPECT_TRUE(kEntryPoints.count(name)) << "exported: " << name;
    for (const std::string& name : kEntryPoints) EXPECT_TRUE(exported.count(name)) << "missing: " << name;
}
