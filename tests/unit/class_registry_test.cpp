/*
 * Delivers class-load events through the simulated JVM and reads the result back from the
 * registry, by class id and by method id. The two kinds of id follow opposite rules: the first
 * load of a class id wins, while a method id belongs to the class that declared it last. Lookups
 * of ids that were never registered must not add anything. Every test has to load the agent before
 * it delivers an event.
 */
#include <gtest/gtest.h>

#include "agent_fixture.h"
#include "registry/jvm_info.h"

using ClassRegistryTest = AgentTest;
using sim::methodId;
using sim::objectId;

TEST_F(ClassRegistryTest, ClassLoadRegistersTheClassAndItsMethods) {
    ASSERT_EQ(load("0"), JNI_OK);
    sim::ClassLoadEvent load(objectId(1), "pkg.A", "A.java",
                             {{methodId(1), "a", "()V", 10, 12},
                              {methodId(2), "b", "(I)I", 14, 20},
                              {methodId(3), "c", "()J", -1, -1}});
    vm().deliver(load.event());

    auto record = registry().getClass(objectId(1));
    EXPECT_EQ(record->m_Name, "pkg.A");
    EXPECT_EQ(record->m_SourceName, "A.java");
    EXPECT_EQ(record->m_ClassId, objectId(1));
    ASSERT_EQ(record->m_MethodList.size(), 3u);
    EXPECT_EQ(registry().methodCount(), 3u);
    for (uintptr_t n = 1; n <= 3; ++n) {
        EXPECT_TRUE(registry().hasMethod(methodId(n)));
        EXPECT_TRUE(registry().hasClass(methodId(n)));
        // The class's list and the lookup by method id share one record per method. The list keeps
        // the order of declaration, so id n sits at index n - 1.
        EXPECT_EQ(registry().getMethod(methodId(n)), record->m_MethodList[n - 1]);
    }
    auto b = registry().getMethod(methodId(2));
    EXPECT_EQ(b->m_Name, "b");
    EXPECT_EQ(b->m_Signature, "(I)I");
    EXPECT_EQ(b->m_StartLine, 14);
    EXPECT_EQ(b->m_EndLine, 20);
}

TEST_F(ClassRegistryTest, RepeatedClassLoadForOneIdChangesNothing) {
    ASSERT_EQ(load("0"), JNI_OK);
    sim::ClassLoadEvent first(objectId(1), "pkg.A", "A.java", {{methodId(1), "a", "()V", 1, 2}});
    // Name, source and method all differ from the first event, so any part of it that got through
    // would show below.
    sim::ClassLoadEvent again(objectId(1), "pkg.Other", "O.java", {{methodId(9), "z", "()V", 1, 2}});
    vm().deliver(first.event());
    auto record = registry().getClass(objectId(1));
    vm().deliver(again.event());

    EXPECT_EQ(registry().getClass(objectId(1)), record);
    EXPECT_EQ(record->m_Name, "pkg.A");
    EXPECT_EQ(registry().classCount(), 1u);
    // The repeated event is dropped as a whole: its methods are not added to the existing class
    // either.
    EXPECT_FALSE(registry().hasMethod(methodId(9)));
    EXPECT_EQ(registry().getMethodName(methodId(1)), "pkg.A.a(()V)");
}

TEST_F(ClassRegistryTest, MissingNamesGetTheirFallbacks) {
    ASSERT_EQ(load("0"), JNI_OK);
    // A missing class or method name becomes three question marks, while a missing source name or
    // signature becomes an empty string.
    sim::ClassLoadEvent load(objectId(2), std::nullopt, std::nullopt,
                             {{methodId(5), std::nullopt, std::nullopt, 0, 0}});
    vm().deliver(load.event());
    auto record = registry().getClass(objectId(2));
    EXPECT_EQ(record->m_Name, "???");
    EXPECT_EQ(record->m_SourceName, "");
    EXPECT_EQ(registry().getMethod(methodId(5))->m_Name, "???");
    EXPECT_EQ(registry().getMethod(methodId(5))->m_Signature, "");
    // The empty signature still gets its parentheses. The literal is in two pieces because a
    // question mark pair directly before the opening parenthesis is a trigraph for [ in C++ before
    // C++17.
    EXPECT_EQ(registry().getMethodName(methodId(5)),
              "???.???"
              "()");

    sim::ClassLoadEvent empty(objectId(3), "pkg.Empty", "E.java", {});
    vm().deliver(empty.event());
    EXPECT_TRUE(registry().getClass(objectId(3))->m_MethodList.empty());
    EXPECT_EQ(registry().classCount(), 2u);
    // The class without methods counts as a class but adds no method, so the one method of the
    // first class remains the total.
    EXPECT_EQ(registry().methodCount(), 1u);
}

TEST_F(ClassRegistryTest, UnregisteredIdsGiveFreshPlaceholdersAndChangeNothing) {
    ASSERT_EQ(load("0"), JNI_OK);
    sim::ClassLoadEvent load(objectId(1), "pkg.A", "A.java", {{methodId(1), "a", "()V", 1, 2}});
    vm().deliver(load.event());

    auto unknown = registry().getClass(objectId(99));
    auto null = registry().getClass(nullptr);
    for (const auto& placeholder : {unknown, null}) {
        EXPECT_EQ(placeholder->m_Name, "unknown");
        EXPECT_EQ(placeholder->m_SourceName, "");
        EXPECT_TRUE(placeholder->m_MethodList.empty());
        // A placeholder has a null class id, which tells it apart from a registered class that
        // happens to be called unknown.
        EXPECT_EQ(placeholder->m_ClassId, nullptr);
    }
    EXPECT_NE(unknown, null);
    // Asking twice for the same id gives two different placeholders, so they cannot be compared by
    // pointer.
    EXPECT_NE(registry().getClass(objectId(99)), unknown);
    EXPECT_EQ(registry().classCount(), 1u);

    // Unlike getClass, getMethod has no placeholder: callers must be ready for null.
    EXPECT_EQ(registry().getMethod(methodId(42)), nullptr);
    EXPECT_FALSE(registry().hasMethod(methodId(42)));
    EXPECT_FALSE(registry().hasClass(methodId(42)));
    EXPECT_EQ(registry().methodCount(), 1u);
}

TEST_F(ClassRegistryTest, MethodIdDeclaredTwiceBelongsToTheLastClass) {
    ASSERT_EQ(load("0"), JNI_OK);
    sim::ClassLoadEvent a(objectId(1), "pkg.A", "A.java", {{methodId(1), "m", "()V", 1, 2}});
    sim::ClassLoadEvent b(objectId(2), "pkg.B", "B.java", {{methodId(1), "m", "()V", 1, 2}});
    vm().deliver(a.event());
    vm().deliver(b.event());
    // The class part of the name comes from the current owner of the id, so the later declaration
    // decides it.
    EXPECT_EQ(registry().getMethodName(methodId(1)), "pkg.B.m(()V)");
}

// Cached method names are dropped only when a registration can rename one:
// a method id that another class already declared.
TEST_F(ClassRegistryTest, OnlyATakenOverMethodIdCountsAsARename) {
    ASSERT_EQ(load("0"), JNI_OK);
    struct Case {
        const char* what;
        uintptr_t classId;
        std::vector<uintptr_t> methods;
        bool renames;
    };
    // The rows build on each other in one registry. The last one is a rename only because the
    // first row gave id 2 to class 1; its other id, 5, is new. Declaring id 4 twice within class 3
    // leaves the owner as it was, so no cached name goes stale.
    const Case cases[] = {
        {"a fresh class", 1, {1, 2}, false},
        {"another fresh class", 2, {3}, false},
        {"one id declared twice by one class", 3, {4, 4}, false},
        {"an id of class 1 declared by class 4", 4, {5, 2}, true},
    };
    for (const Case& c : cases) {
        std::vector<sim::MethodSpec> specs;
        for (uintptr_t m : c.methods) specs.push_back({methodId(m), "m", "()V", 1, 2});
        sim::ClassLoadEvent event(objectId(c.classId), "pkg.C" + std::to_string(c.classId), "C.java", specs);
        uint64_t before = registry().renameGeneration();
        vm().deliver(event.event());
        // Only whether the generation changed matters, not by how much.
        EXPECT_EQ(registry().renameGeneration() != before, c.renames) << c.what;
    }
    // Losing id 2 to class 4 does not affect the other method of class 1.
    EXPECT_EQ(registry().getMethodName(methodId(1)), "pkg.C1.m(()V)");
    EXPECT_EQ(registry().getMethodName(methodId(2)), "pkg.C4.m(()V)");
}
