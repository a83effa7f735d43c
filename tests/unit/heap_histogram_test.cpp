// The heap histogram through getHeapInfo: which types get a line, in which
// order, and which objects are old enough to count.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "agent_fixture.h"
#include "base/tick_count.h"
#include "heap/instance_table.h"
#include "heap_scenario.h"

namespace {
// Ids 1 to 5 stand for classes, while allocate() numbers its objects from 1000 up, so the two
// ranges stay apart.
const jobjectID kA = sim::objectId(1);
const jobjectID kB = sim::objectId(2);
const jobjectID kTwin1 = sim::objectId(3);
const jobjectID kTwin2 = sim::objectId(4);
// SetUp loads no class under this id, so the report has no name for its objects.
const jobjectID kUnregistered = sim::objectId(5);
// Two ids alike in their low 32 bits.
const jobjectID kWide1 = reinterpret_cast<jobjectID>((uintptr_t{1} << 32) | 0x40);
// Both ids have 0x40 in the low word and differ only in the high one (1 and 2), so a key cut to 32
// bits would add the two classes together.
const jobjectID kWide2 = reinterpret_cast<jobjectID>((uintptr_t{2} << 32) | 0x40);

constexpr int64_t kMinute = 60 * 1000;
// Cut to 32 bits, this age would read as 1000 ms, and the case that asks for an age of 2^32 ms
// would lose pkg.A.
constexpr int64_t kPast32BitWrap = (int64_t{1} << 32) + 1000;  // about 50 days

struct Objects {
    jobjectID classId;
    // Zero makes plain objects of classId and JVMPI_CLASS makes arrays of them. With a basic type
    // the class does not show: kA with JVMPI_CHAR is listed as char[].
    jint code;
    jint size;
    int count;
    int64_t age = 0;  // milliseconds before the report
};

struct HistogramCase {
    const char* what;
    std::vector<Objects> objects;
    jlong minAge;
    std::string expected;
};
}  // namespace

class HeapHistogramTest : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        loadAndInit("2,0,0");
        heap::loadClass(vm(), kA, "pkg.A");
        heap::loadClass(vm(), kB, "pkg.B");
        heap::loadClass(vm(), kTwin1, "pkg.Twin");
        heap::loadClass(vm(), kTwin2, "pkg.Twin");
        heap::loadClass(vm(), kWide1, "pkg.Wide");
        heap::loadClass(vm(), kWide2, "pkg.Wide");
    }

    void allocate(const std::vector<Objects>& groups) {
        for (const Objects& group : groups) {
            for (int i = 0; i < group.count; ++i) {
                // The counter runs on across calls, so every object of a test gets an id of its
                // own, even after the table has been cleared.
                jobjectID id = sim::objectId(1000 + m_NextObject++);
                vm().deliverAlloc(mainEnv(), id, group.classId, group.code, group.size);
                // The delivery above has to come first, because it makes the record whose birth
                // time is then moved back by the group's age.
                heap::liveRecord(id)->m_BirthTime = GetTickCount64() - group.age;
            }
        }
    }

    // A null report becomes a text that matches no expected histogram, so a failure shows up in
    // the comparison instead of crashing text().
    std::string histogram(jlong minAge) {
        jbyteArray report = Java_qelt_trace_Trace_getHeapInfo(mainEnv(), nullptr, minAge);
        EXPECT_NE(report, nullptr);
        return report ? text(report) : "(null)";
    }

private:
    uintptr_t m_NextObject = 0;
};

// Lines read name, count, bytes. The limit applies to a type's sum, not to one object: 2 * 512 =
// 1024 is listed, 1 * 1023 is not. In the last case the second object is 1000 ms short of the age
// asked for, so the report must follow its allocation within that second.
TEST_F(HeapHistogramTest, TypesOfAtLeast1024BytesAreListedLargestFirst) {
    const HistogramCase cases[] = {
        {"1024 bytes are listed, 1023 are not", {{kA, 0, 512, 2}, {kB, 0, 1023, 1}}, 0, "pkg.A 2 1024\n"},
        {"the first types down to 1024 bytes",
         {{kB, 0, 2000, 1}, {kA, 0, 5000, 1}, {kA, JVMPI_INT, 512, 1}, {kA, JVMPI_CHAR, 300, 1}},
         0,
         "pkg.A 1 5000\npkg.B 1 2000\n"},
        {"an unknown class's objects get no line, its arrays do",
         {{kUnregistered, 0, 9000, 1}, {kUnregistered, JVMPI_CLASS, 3000, 1}, {kA, 0, 2000, 1}},
         0,
         "unknown[] 1 3000\npkg.A 1 2000\n"},
        {"many small arrays outweigh a few objects",
         {{kA, 0, 24, 3}, {kA, JVMPI_CHAR, 40, 100}},
         0,
         "char[] 100 4000\n"},
        {"a class and arrays of it are two types",
         {{kA, 0, 1000, 2}, {kA, JVMPI_CLASS, 1500, 1}},
         0,
         "pkg.A 2 2000\npkg.A[] 1 1500\n"},
        {"two class ids of one name are two types",
         {{kTwin1, 0, 1500, 2}, {kTwin2, 0, 2000, 1}},
         0,
         "pkg.Twin 2 3000\npkg.Twin 1 2000\n"},
        {"class ids differing above their low 32 bits are two types",
         {{kWide1, 0, 3000, 1}, {kWide2, 0, 2000, 1}},
         0,
         "pkg.Wide 1 3000\npkg.Wide 1 2000\n"},
        {"an empty table", {}, 0, ""},
        {"no object reaches the age", {{kA, 0, 5000, 1}}, std::numeric_limits<jlong>::max(), ""},
        {"only objects of at least the age count",
         {{kA, 0, 5000, 1, kMinute + 500}, {kB, 0, 4000, 1}, {kB, 0, 3000, 1, kMinute + 500}},
         kMinute,
         "pkg.A 1 5000\npkg.B 1 3000\n"},
        {"an object made before the 32-bit count wrapped still counts",
         {{kA, 0, 5000, 1, kPast32BitWrap}},
         0,
         "pkg.A 1 5000\n"},
        {"and is as old as it is",
         {{kA, 0, 5000, 1, kPast32BitWrap}, {kB, 0, 4000, 1, kPast32BitWrap - 2000}},
         int64_t{1} << 32,
         "pkg.A 1 5000\n"},
    };
    for (const HistogramCase& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The inner scope lets go of the lock before allocate() runs, since handling an
            // allocation takes g_CSInstances itself.
            CLocker<TMutex> lock(g_CSInstances);
            g_Instances.clear();
        }
        allocate(c.objects);
        EXPECT_EQ(histogram(c.minAge), c.expected);
    }
}

TEST_F(HeapHistogramTest, ManyTypesMixedInIdOrderAreEachCountedApart) {
    const int kTypes = 1500;
    auto classOf = [](int n) { return sim::objectId(10000 + static_cast<uintptr_t>(n)); };
    for (int n = 0; n < kTypes; ++n) heap::loadClass(vm(), classOf(n), "pkg.C" + std::to_string(n));
    // Two rounds, so the two objects of each type lie far apart in the table.
    for (int round = 0; round < 2; ++round) {
        // The first round gives each class 512 bytes and the second gives class n another n bytes,
        // so no two classes tie and the order is fully determined.
        for (int n = 0; n < kTypes; ++n) allocate({{classOf(n), 0, round == 0 ? 512 : n, 1}});
    }
    // Class n holds 512 + n bytes: from n = 512 on it is listed.
    std::string expected;
    // Counting down gives the largest first: class 1499 with 2011 bytes leads and class 512 with
    // exactly 1024 ends the list.
    for (int n = kTypes - 1; n >= 512; --n) {
        expected += "pkg.C" + std::to_string(n) + " 2 " + std::to_string(512 + n) + "\n";
    }
    EXPECT_EQ(histogram(0), expected);
}
