// Object ids from tags: unique, never null, carrying a class's basic-type code.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "jvmti/objects/tag_ids.h"

// Makes tags on several threads at once and checks that none is zero, that each gives back its
// basic-type code and that no number repeats, then converts a tag to an id and back.
TEST(HostTagIds, TagsAreUniqueAcrossThreadsAndCarryTheirCode) {
    constexpr int kThreads = 4, kPerThread = 10000;
    // Sized before the threads start, so each thread appends only to its own inner vector and no
    // lock is needed.
    std::vector<std::vector<jlong>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kPerThread; ++i) made[t].push_back(newTag(i % 2 ? JVMPI_LONG : JVMPI_CLASS));
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::set<jlong> numbers;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kPerThread; ++i) {
            jlong tag = made[t][i];
            EXPECT_NE(0, tag);
            EXPECT_EQ(i % 2 ? JVMPI_LONG : JVMPI_CLASS, basicTypeOfTag(tag));
            // The shift drops the low four bits, so tags differing only there would count as
            // duplicates.
            numbers.insert(tag >> 4);
        }
    }
    EXPECT_EQ(size_t{kThreads * kPerThread}, numbers.size()) << "a tag number was handed out twice";
}

TEST(HostTagIds, IdsAndTagsConvertBothWays) {
    jlong plain = newTag();
    EXPECT_EQ(JVMPI_NORMAL_OBJECT, basicTypeOfTag(plain));
    EXPECT_EQ(plain, tagOfId(idOfTag(plain)));
    EXPECT_NE(nullptr, idOfTag(plain));
    EXPECT_EQ(nullptr, idOfTag(0)) << "an untagged object has the null id";
}
