// The monitor-wait lines and the printing of the requested object dump, read
// from the captured standard output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "agent_fixture.h"

using ::testing::Contains;
using ::testing::Not;

namespace {
const char kDumpLine[] = "JVMPI_EVENT_OBJECT_DUMP\n";
// The request carries the plain event number, 50, without the flag that marks the delivered dump.
const char kRequestDump[] = "RequestEvent 50";

// Captures cannot be nested, so the action must not start one of its own.
std::string captureStdout(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

// Formats through the C library, as the spelling of %p is left to the platform.
std::string pointerText(jobjectID id) {
    char text[64];
    std::snprintf(text, sizeof text, "%p", static_cast<void*>(id));
    return text;
}

// Ids with every byte set, so a read of the wrong width or offset shows.
jobjectID wideId(uintptr_t divisor) {
    // Dividing all ones by 3 gives 0x55 in every byte, by 5 it gives 0x33, and by 7 a mix of 0x24,
    // 0x92 and 0x49.
    return reinterpret_cast<jobjectID>(~uintptr_t{0} / divisor);
}

std::vector<char> dumpRecord(unsigned char kind, jobjectID object, jobjectID classId, size_t trailing = 0) {
    // One kind byte and two ids make 17 bytes. The ids start at offsets 1 and 9, which are not
    // aligned, so they are copied in bytewise. Trailing bytes are filled with a value that would
    // show if printed.
    std::vector<char> record(1 + 2 * sizeof(jobjectID) + trailing, '\x7f');
    record[0] = static_cast<char>(kind);
    std::memcpy(&record[1], &object, sizeof object);
    std::memcpy(&record[1 + sizeof object], &classId, sizeof classId);
    return record;
}
}  // namespace

class MonitorWaitTest : public AgentTest {
protected:
    void waitOn(jint type, JNIEnv* env, jobjectID object) {
        // The event is zeroed first, so the fields not set here hold no stray values.
        JVMPI_Event event{};
        event.event_type = type;
        event.env_id = env;
        event.u.monitor_wait.object = object;
        vm().deliver(&event);
    }

    void registerClass(jobjectID classId, const char* name) {
        sim::ClassLoadEvent load(classId, name, "Lock.java", {});
        vm().deliver(load.event());
    }

    // A requested dump as the JVM delivers it.
    std::string printedDump(std::vector<char> record) {
        JVMPI_Event event{};
        event.event_type = JVMPI_EVENT_OBJECT_DUMP | JVMPI_REQUESTED_EVENT;
        // An empty record is sent with length 0 and a null pointer, so reading even the kind byte
        // would fail.
        event.u.object_dump.data_len = static_cast<jint>(record.size());
        event.u.object_dump.data = record.empty() ? nullptr : record.data();
        return captureStdout([&] { vm().deliver(&event); });
    }
};

TEST_F(MonitorWaitTest, WaitOnAKnownThreadPrintsItsLineThenTheObjectDump) {
    loadAndInit("4");
    // The wait line names the thread, which the agent can look up only after its start event.
    vm().deliverThreadStart(mainEnv(), "main");
    jobjectID lock = sim::objectId(5);
    jobjectID lockClass = sim::objectId(6);
    registerClass(lockClass, "pkg.Lock");
    // Tells the simulated JVM which class to put in the dump of the lock. The dump arrives while
    // the wait is still being handled, so both texts fall into one capture.
    vm().setObjectClass(lock, lockClass);
    std::string typeLine = "type: 21 " + pointerText(lock) + " " + pointerText(lockClass) + " pkg.Lock\n";
    const std::pair<jint, std::string> cases[] = {
        {JVMPI_EVENT_MONITOR_WAIT, "wait thread: main\n"},
        {JVMPI_EVENT_MONITOR_WAITED, "waited thread: main\n"},
    };
    for (const auto& waitCase : cases) {
        // Without this, the request logged for the first case would satisfy the check for the
        // second.
        vm().clearCallLog();
        jint type = waitCase.first;
        EXPECT_EQ(captureStdout([&] { waitOn(type, mainEnv(), lock); }),
                  waitCase.second + kDumpLine + typeLine);
        EXPECT_THAT(vm().callLog(), Contains(kRequestDump));
    }
}

// A name cannot forge a line of the console: its control characters are escaped as in the reports.
TEST_F(MonitorWaitTest, NamesArePrintedOnTheirLine) {
    loadAndInit("4");
    vm().deliverThreadStart(mainEnv(), "req-42\nwait thread: forged");
    jobjectID lock = sim::objectId(5);
    jobjectID lockClass = sim::objectId(6);
    registerClass(lockClass, "pkg.Lock\ttab\nJVMPI_EVENT_OBJECT_DUMP");
    vm().setObjectClass(lock, lockClass);
    EXPECT_EQ(captureStdout([&] { waitOn(JVMPI_EVENT_MONITOR_WAIT, mainEnv(), lock); }),
              std::string("wait thread: req-42\\nwait thread: forged\n") + kDumpLine + "type: 21 " +
                  pointerText(lock) + " " + pointerText(lockClass) +
                  " pkg.Lock\\ttab\\nJVMPI_EVENT_OBJECT_DUMP\n");
}

TEST_F(MonitorWaitTest, UnknownThreadPrintsAndRequestsNothing) {
    loadAndInit("4");
    // This thread exists in the JVM, but no start event has told the agent about it.
    JNIEnv* stranger = vm().newThread("stranger");
    vm().clearCallLog();
    EXPECT_EQ(captureStdout([&] { waitOn(JVMPI_EVENT_MONITOR_WAITED, stranger, sim::objectId(1)); }), "");
    EXPECT_THAT(vm().callLog(), Not(Contains(kRequestDump)));
}

TEST_F(MonitorWaitTest, WaitBeforeInitDonePrintsAndRequestsNothing) {
    ASSERT_EQ(load("4"), JNI_OK);
    // The thread is known here, which leaves the missing init-done as the only reason for the
    // silence.
    vm().deliverThreadStart(mainEnv(), "main");
    vm().clearCallLog();
    EXPECT_EQ(captureStdout([&] { waitOn(JVMPI_EVENT_MONITOR_WAIT, mainEnv(), sim::objectId(1)); }), "");
    EXPECT_THAT(vm().callLog(), Not(Contains(kRequestDump)));
}

TEST_F(MonitorWaitTest, DumpPrintsKindIdsAndClassNameWhateverInitDoneSays) {
    ASSERT_EQ(load("4"), JNI_OK);  // not initialised: dumps print all the same
    jobjectID object = wideId(3);
    jobjectID known = wideId(5);
    jobjectID unknown = wideId(7);
    registerClass(known, "pkg.Known");
    std::string ids = pointerText(object) + " ";
    struct Case {
        std::vector<char> record;
        std::string typeLine;
    };
    // The kind is printed in hex as a signed char widened to int, so 0x80 becomes FFFFFF80 while
    // 0x21 stays 21. The 12 trailing bytes do not appear, and a class that was not registered
    // prints as "unknown".
    const Case cases[] = {
        {dumpRecord(0x21, object, unknown), "type: 21 " + ids + pointerText(unknown) + " unknown\n"},
        {dumpRecord(0x20, object, known, 12), "type: 20 " + ids + pointerText(known) + " pkg.Known\n"},
        {dumpRecord(0x80, object, known), "type: FFFFFF80 " + ids + pointerText(known) + " pkg.Known\n"},
        {dumpRecord(0xFF, object, known), "type: FFFFFFFF " + ids + pointerText(known) + " pkg.Known\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(printedDump(c.record), kDumpLine + c.typeLine);
}

TEST_F(MonitorWaitTest, RecordTooShortForItsIdsIsReportedNotRead) {
    ASSERT_EQ(load("4"), JNI_OK);
    std::vector<char> whole = dumpRecord(0x21, wideId(3), wideId(5));
    // A whole record has 17 bytes. The lengths tried are 16, one byte short; 5, which ends inside
    // the first id; and 0, with no data at all. The heading line is printed in each case, but
    // neither kind nor ids follow it.
    for (size_t length : {whole.size() - 1, size_t{5}, size_t{0}}) {
        std::vector<char> cut(whole.begin(), whole.begin() + length);
        std::string expected = "type: record too short (" + std::to_string(length) + " bytes)\n";
        EXPECT_EQ(printedDump(cut), kDumpLine + expected);
    }
}
