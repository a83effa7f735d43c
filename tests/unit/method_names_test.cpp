// Display names, type names and the method filters.
#include <gtest/gtest.h>

#include "agent_fixture.h"
#include "registry/filter_list.h"
#include "registry/jvm_info.h"
#include "registry/native_filters.h"

using NamesTest = AgentTest;
using sim::methodId;
using sim::objectId;

namespace {
// Registers a class with one method through a class-load event, the way the agent learns of
// classes from a JVM.
void registerClass(sim::SimJvm& jvm, uintptr_t classNumber, const char* name, uintptr_t method,
                   const char* methodName, const char* signature) {
    sim::ClassLoadEvent load(objectId(classNumber), name, "X.java",
                             {{methodId(method), methodName, signature, 1, 2}});
    jvm.deliver(load.event());
}
}  // namespace

TEST_F(NamesTest, DisplayNames) {
    ASSERT_EQ(load("0"), JNI_OK);
    registerClass(vm(), 1, "java.lang.Thread", 1, "sleep", "(J)V");
    // The class has no name but its method does, so only the class part of the display name is
    // replaced.
    sim::ClassLoadEvent nameless(objectId(2), std::nullopt, "Y.java", {{methodId(2), "run", "()V", 1, 2}});
    vm().deliver(nameless.event());

    // The signature keeps its own parentheses inside the added pair, hence the doubled ones.
    EXPECT_EQ(getMethodName(methodId(1)), "java.lang.Thread.sleep((J)V)");
    EXPECT_EQ(getMethodName(methodId(77)), "???");
    EXPECT_EQ(getMethodName(nullptr), "???");
    EXPECT_EQ(getMethodName(methodId(2)), "???.run(()V)");
}

TEST_F(NamesTest, TypeNames) {
    ASSERT_EQ(load("0"), JNI_OK);
    registerClass(vm(), 1, "java.lang.String", 1, "length", "()I");
    auto string = TJVMInfo::instance()->getClass(objectId(1));
    // No class 50 was loaded, yet the lookup gives a usable record, whose name prints as
    // "unknown".
    auto placeholder = TJVMInfo::instance()->getClass(objectId(50));
    struct Case {
        std::shared_ptr<TJVMClassInfo> record;
        jint code;
        const char* name;
    };
    // Codes 4 to 11 name an array of a primitive type and ignore the class record. Code 2 is an
    // array of the class, and the other codes tried here give the bare class name.
    const Case cases[] = {
        {string, 2, "java.lang.String[]"},
        {placeholder, 2, "unknown[]"},
        {string, 4, "boolean[]"},
        {string, 5, "char[]"},
        {string, 6, "float[]"},
        {string, 7, "double[]"},
        {string, 8, "byte[]"},
        {placeholder, 9, "short[]"},
        {placeholder, 10, "int[]"},
        {string, 11, "long[]"},
        {string, 0, "java.lang.String"},
        {string, 1, "java.lang.String"},
        {string, 3, "java.lang.String"},
        {string, 12, "java.lang.String"},
        {placeholder, 0, "unknown"},
    };
    for (const Case& c : cases) EXPECT_EQ(getTypeName(c.record, c.code), c.name) << c.code;
}

TEST(Visibility, FiltersDecideByPrefix) {
    using Filters = TFilterList::TFilters;
    const std::string sleep = "java.lang.Thread.sleep((J)V)";
    const std::string show = "javax.swing.JFrame.show(()V)";
    const std::string sun = "sun.misc.Unsafe.park((ZJ)V)";
    struct Case {
        Filters filters;
        std::vector<std::string> visible;
        std::vector<std::string> hidden;
    };
    // A name is visible only if it passes every filter: it must start with the text after __P__
    // and must not start with the text after __M__. Two different __P__ prefixes therefore hide
    // everything here, even sleep, which starts with "java." but not with "javax.". An empty
    // prefix matches every name. A filter without a marker at its very start is ignored, and the
    // order of the filters does not matter.
    const Case cases[] = {
        {{}, {sleep, show, sun, "???"}, {}},
        {{"__P__java."}, {sleep}, {show, "???"}},
        {{"__P__java.", "__P__javax."}, {}, {sleep, show, sun, "???"}},
        {{"__M__sun."}, {sleep, show, "???", "su"}, {sun}},
        {{"__M__"}, {}, {sleep, show, sun, "???", ""}},
        {{"__P__"}, {sleep, show, sun, "???", ""}, {}},
        {{"java."}, {sleep, show, sun}, {}},
        {{"x__P__java."}, {sleep, show, sun}, {}},
        {{"__M__sun.", "__P__java"}, {sleep, show}, {sun, "???"}},
        {{"__P__java", "__M__sun."}, {sleep, show}, {sun, "???"}},
    };
    for (const Case& c : cases) {
        for (const std::string& name : c.visible) EXPECT_TRUE(isVisibleName(name, c.filters)) << name;
        for (const std::string& name : c.hidden) EXPECT_FALSE(isVisibleName(name, c.filters)) << name;
    }
}

TEST_F(NamesTest, VisibilityOfRegisteredMethodsFollowsTheFilters) {
    ASSERT_EQ(load("0"), JNI_OK);
    registerClass(vm(), 1, "java.lang.Thread", 1, "sleep", "(J)V");
    registerClass(vm(), 2, "javax.swing.JFrame", 2, "show", "()V");
    // With no filters set, everything is visible.
    EXPECT_TRUE(isVisibleMethod(methodId(1)));
    Java_qelt_trace_Trace_setNativeFilters(mainEnv(), nullptr, bytes("__P__java."));
    EXPECT_TRUE(isVisibleMethod(methodId(1)));
    EXPECT_FALSE(isVisibleMethod(methodId(2)));
    // An unregistered method is judged by its placeholder name, which does not start with "java.".
    EXPECT_FALSE(isVisibleMethod(methodId(3)));  // "???"
}

TEST_F(NamesTest, SetNativeFiltersAppendsInOrder) {
    ASSERT_EQ(load("0"), JNI_OK);
    Java_qelt_trace_Trace_setNativeFilters(mainEnv(), nullptr, bytes("__P__a,__M__b"));
    // A second call adds to the list and does not replace it.
    Java_qelt_trace_Trace_setNativeFilters(mainEnv(), nullptr, bytes("__M__c"));
    EXPECT_EQ(g_Filters.snapshot(), (TFilterList::TFilters{"__P__a", "__M__b", "__M__c"}));

    // Empty and null input must leave the generation alone as well as the list, so a reader that
    // compares generations sees no change.
    uint64_t generation = g_Filters.generation();
    Java_qelt_trace_Trace_setNativeFilters(mainEnv(), nullptr, bytes(""));
    Java_qelt_trace_Trace_setNativeFilters(mainEnv(), nullptr, nullptr);
    EXPECT_EQ(g_Filters.snapshot().size(), 3u);
    EXPECT_EQ(g_Filters.generation(), generation);

    // The length of 18 is given because the text holds a zero byte, where a plain literal would
    // end. The empty item between the commas is dropped, and so is everything from the zero byte
    // on: only __M__d and x are added.
    Java_qelt_trace_Trace_setNativeFilters(mainEnv(), nullptr, bytes(std::string("__M__d,,x\0__M__e,f", 18)));
    EXPECT_EQ(g_Filters.snapshot(), (TFilterList::TFilters{"__P__a", "__M__b", "__M__c", "__M__d", "x"}));
    EXPECT_FALSE(mainEnv()->ExceptionCheck());
}
