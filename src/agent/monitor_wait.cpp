// Monitor-wait diagnostics: a line per wait, then the dump of the waited-on
// object, which the JVM delivers inside RequestEvent on the same thread while
// g_MonitorCS is held. The dump printing therefore takes no lock.
#include "agent/monitor_wait.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "agent/globals.h"
#include "base/line_names.h"
#include "registry/jvm_info.h"
#include "sampling/thread_info.h"

namespace {
// The fields read from the front of an object-dump record: a kind byte, then
// two ids of the JVM's own pointer size, unaligned.
struct TDumpHeader {
    int kind;
    jobjectID objectId;
    jobjectID classId;
};

constexpr size_t kObjectIdOffset = 1;
constexpr size_t kClassIdOffset = kObjectIdOffset + sizeof(jobjectID);
constexpr size_t kDumpHeaderSize = kClassIdOffset + sizeof(jobjectID);

// False when the record is too short to hold the header; nothing past
// data_len is read.
bool readDumpHeader(const char* data, jint length, TDumpHeader& header) {
    if (!data || length < 0 || static_cast<size_t>(length) < kDumpHeaderSize) return false;
    header.kind = static_cast<signed char>(data[0]);
    std::memcpy(&header.objectId, data + kObjectIdOffset, sizeof(jobjectID));
    std::memcpy(&header.classId, data + kClassIdOffset, sizeof(jobjectID));
    return true;
}

void printDumpType(const TDumpHeader& header) {
    // Escaped, as in the reports: a name cannot forge a line of the console.
    std::string className = lineName(TJVMInfo::instance()->getClass(header.classId)->m_Name);
    // A kind of 0x80 or more is negative as a signed byte: FFFFFF80 and up.
    std::printf("type: %02X %p %p %s\n", static_cast<unsigned int>(header.kind),
                static_cast<void*>(header.objectId), static_cast<void*>(header.classId), className.c_str());
}
}  // namespace

void handleMonitorWait(const JVMPI_Event* event) {
    const char* format =
        event->event_type == JVMPI_EVENT_MONITOR_WAIT ? "wait thread: %s\n" : "waited thread: %s\n";
    CLocker<TMutex> lock(g_MonitorCS);
    std::string threadName;
    {
        auto thread = TJVMInfo::instance()->getThread(event->env_id);
        if (!thread) return;  // a thread the registry never saw start
        threadName = lineName(thread->m_Name);
    }
    std::printf(format, threadName.c_str());
    g_MonitorObj = event->u.monitor_wait.object;
    jvmpi_interface->RequestEvent(JVMPI_EVENT_OBJECT_DUMP, g_MonitorObj);
    std::fflush(stdout);
}

void printObjectDump(const JVMPI_Event* event) {
    std::printf("JVMPI_EVENT_OBJECT_DUMP\n");
    const auto& dump = event->u.object_dump;
    jint length = dump.data ? dump.data_len : 0;
    TDumpHeader header;
    if (readDumpHeader(dump.data, length, header)) {
        printDumpType(header);
    } else {
        std::printf("type: record too short (%d bytes)\n", static_cast<int>(length));
    }
    std::fflush(stdout);
}
