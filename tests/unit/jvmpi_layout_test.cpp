// The JVMPI records and function table are an interface: a JVM that offers
// JVMPI reads and writes them at these offsets (LP64).
#include <gtest/gtest.h>

#include <cstddef>

#include "jvm/jvmpi.h"

static_assert(sizeof(void*) == 8, "the offsets below are those of an LP64 JVM");

// Takes the offset as a literal and prints the member's name on failure, so a broken layout points
// at the field that moved. The member may be a nested path such as u.class_load.class_id, which
// offsetof resolves from the start of the whole event.
#define EXPECT_LAYOUT(type, member, offset) EXPECT_EQ(offsetof(type, member), size_t{offset}) << #member

TEST(JvmpiLayout, CallRecords) {
    // A 32-bit line number comes first and the pointer after it must be 8-byte aligned, so bytes 4
    // to 7 are padding. The size matters as much as the offsets: frames are read as an array, and
    // a stride other than 16 would garble each frame after the first.
    EXPECT_LAYOUT(JVMPI_CallFrame, lineno, 0);
    EXPECT_LAYOUT(JVMPI_CallFrame, method_id, 8);
    EXPECT_EQ(sizeof(JVMPI_CallFrame), 16u);

    EXPECT_LAYOUT(JVMPI_CallTrace, env_id, 0);
    EXPECT_LAYOUT(JVMPI_CallTrace, num_frames, 8);
    EXPECT_LAYOUT(JVMPI_CallTrace, frames, 16);
    EXPECT_EQ(sizeof(JVMPI_CallTrace), 24u);

    EXPECT_LAYOUT(JVMPI_Method, method_name, 0);
    EXPECT_LAYOUT(JVMPI_Method, method_signature, 8);
    // The two 32-bit line numbers share the word at 16, which puts method_id at 24 with no
    // padding.
    EXPECT_LAYOUT(JVMPI_Method, start_lineno, 16);
    EXPECT_LAYOUT(JVMPI_Method, end_lineno, 20);
    EXPECT_LAYOUT(JVMPI_Method, method_id, 24);
    EXPECT_EQ(sizeof(JVMPI_Method), 32u);
}

TEST(JvmpiLayout, EventRecord) {
    EXPECT_LAYOUT(JVMPI_Event, event_type, 0);
    EXPECT_LAYOUT(JVMPI_Event, env_id, 8);
    EXPECT_LAYOUT(JVMPI_Event, u, 16);
    // The union starts at 16 and its size is that of its largest member. class_load reaches that
    // far: its class_id at 80 ends at 88.
    EXPECT_EQ(sizeof(JVMPI_Event), 88u);

    EXPECT_LAYOUT(JVMPI_Event, u.class_load.class_name, 16);
    EXPECT_LAYOUT(JVMPI_Event, u.class_load.source_name, 24);
    // source_name ends at 32, so four bytes lie between it and num_methods. Together they fill one
    // word and methods follows directly.
    EXPECT_LAYOUT(JVMPI_Event, u.class_load.num_methods, 36);
    EXPECT_LAYOUT(JVMPI_Event, u.class_load.methods, 40);
    EXPECT_LAYOUT(JVMPI_Event, u.class_load.class_id, 80);

    EXPECT_LAYOUT(JVMPI_Event, u.class_load_hook.class_data, 16);
    // Both lengths are followed by a pointer, so each takes a full eight bytes: 24 leads to 32,
    // and 40 to 48.
    EXPECT_LAYOUT(JVMPI_Event, u.class_load_hook.class_data_len, 24);
    EXPECT_LAYOUT(JVMPI_Event, u.class_load_hook.new_class_data, 32);
    EXPECT_LAYOUT(JVMPI_Event, u.class_load_hook.new_class_data_len, 40);
    EXPECT_LAYOUT(JVMPI_Event, u.class_load_hook.malloc_f, 48);

    EXPECT_LAYOUT(JVMPI_Event, u.obj_alloc.arena_id, 16);
    EXPECT_LAYOUT(JVMPI_Event, u.obj_alloc.class_id, 24);
    // Unlike the lengths above, is_array and size are neighbours and pack into one word.
    EXPECT_LAYOUT(JVMPI_Event, u.obj_alloc.is_array, 32);
    EXPECT_LAYOUT(JVMPI_Event, u.obj_alloc.size, 36);
    EXPECT_LAYOUT(JVMPI_Event, u.obj_alloc.obj_id, 40);

    EXPECT_LAYOUT(JVMPI_Event, u.obj_free.obj_id, 16);
    EXPECT_LAYOUT(JVMPI_Event, u.obj_move.obj_id, 24);
    EXPECT_LAYOUT(JVMPI_Event, u.obj_move.new_obj_id, 40);

    EXPECT_LAYOUT(JVMPI_Event, u.thread_start.thread_name, 16);
    EXPECT_LAYOUT(JVMPI_Event, u.thread_start.thread_env_id, 48);

    EXPECT_LAYOUT(JVMPI_Event, u.monitor_wait.object, 16);
    EXPECT_LAYOUT(JVMPI_Event, u.monitor_wait.timeout, 24);

    EXPECT_LAYOUT(JVMPI_Event, u.object_dump.data_len, 16);
    EXPECT_LAYOUT(JVMPI_Event, u.object_dump.data, 24);
}

TEST(JvmpiLayout, FunctionTableSlots) {
    // Slot k of the table lies at 8 + 8k: the version, then one pointer each.
    struct Slot {
        // The index is written by hand, apart from the offset the compiler computes, so the two
        // can disagree.
        size_t offset;
        int index;
        const char* name;
    };
    // Not every slot is listed. A pointer added or dropped anywhere shifts the listed slots behind
    // it by 8, so the gaps are still held in place by their neighbours.
    const Slot slots[] = {
        {offsetof(JVMPI_Interface, NotifyEvent), 0, "NotifyEvent"},
        {offsetof(JVMPI_Interface, EnableEvent), 1, "EnableEvent"},
        {offsetof(JVMPI_Interface, RequestEvent), 3, "RequestEvent"},
        {offsetof(JVMPI_Interface, GetCallTrace), 4, "GetCallTrace"},
        {offsetof(JVMPI_Interface, RawMonitorCreate), 6, "RawMonitorCreate"},
        {offsetof(JVMPI_Interface, RawMonitorEnter), 7, "RawMonitorEnter"},
        {offsetof(JVMPI_Interface, RawMonitorWait), 9, "RawMonitorWait"},
        {offsetof(JVMPI_Interface, GetCurrentThreadCpuTime), 12, "GetCurrentThreadCpuTime"},
        {offsetof(JVMPI_Interface, SuspendThread), 13, "SuspendThread"},
        {offsetof(JVMPI_Interface, ResumeThread), 14, "ResumeThread"},
        {offsetof(JVMPI_Interface, GetThreadStatus), 15, "GetThreadStatus"},
        {offsetof(JVMPI_Interface, CreateSystemThread), 17, "CreateSystemThread"},
        {offsetof(JVMPI_Interface, DisableGC), 20, "DisableGC"},
        {offsetof(JVMPI_Interface, EnableGC), 21, "EnableGC"},
        {offsetof(JVMPI_Interface, ResumeThreadList), 28, "ResumeThreadList"},
    };
    EXPECT_EQ(offsetof(JVMPI_Interface, version), 0u);
    // GetCallTrace, for example, has index 4 and must lie at 8 + 32 = 40.
    for (const Slot& slot : slots) EXPECT_EQ(slot.offset, 8u + 8u * slot.index) << slot.name;
    // The last slot has index 28, which makes 29 pointers: 8 + 232 = 240 bytes.
    EXPECT_EQ(sizeof(JVMPI_Interface), 8u + 8u * 29);
}

TEST(JvmpiLayout, Constants) {
    EXPECT_EQ(JVMPI_VERSION_1, 0x10000001);
    // The object dump is event 50, or 0x32. A dump that was asked for arrives with the request
    // flag set as well, so its type does not compare equal to the plain constant.
    EXPECT_EQ(JVMPI_EVENT_OBJECT_DUMP | JVMPI_REQUESTED_EVENT, 0x10000032);
    EXPECT_EQ(JVMPI_EVENT_CLASS_LOAD, 42);
    EXPECT_EQ(JVMPI_EVENT_JVM_INIT_DONE, 46);
    EXPECT_EQ(JVMPI_EVENT_MONITOR_WAITED, 58);
    EXPECT_EQ(JVMPI_EVENT_GC_FINISH, 61);
    // This and the next are single, separate bits, so both can be set in one status value.
    EXPECT_EQ(JVMPI_THREAD_INTERRUPTED, 0x4000);
    EXPECT_EQ(JVMPI_THREAD_SUSPENDED, 0x8000);
    EXPECT_EQ(JVMPI_LONG, 11);
}
