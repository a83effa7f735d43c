// Requested object-dump records of fuzzed bytes and lengths: printed or
// reported as too short, never read past their length.
#include <cstring>
#include <memory>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool loaded = false;
    if (!loaded) {
        fuzz::loadAgent("4");
        sim::ClassLoadEvent load(sim::objectId(1), "pkg.Lock", "Lock.java", {});
        fuzz::jvm().deliver(load.event());
        loaded = true;
    }
    fuzz::TInput input(data, size);
    uint8_t shorten = input.byte();
    std::string bytes = input.rest();
    // The record in a buffer of exactly its length, so any overread shows.
    std::unique_ptr<char[]> record(new char[bytes.size() ? bytes.size() : 1]);
    std::memcpy(record.get(), bytes.data(), bytes.size());
    JVMPI_Event event{};
    event.event_type = JVMPI_EVENT_OBJECT_DUMP | JVMPI_REQUESTED_EVENT;
    event.u.object_dump.data_len =
        static_cast<jint>(bytes.size() > shorten % 4 ? bytes.size() - shorten % 4 : 0);
    event.u.object_dump.data = bytes.empty() && (shorten & 8) ? nullptr : record.get();
    fuzz::jvm().deliver(&event);
    return 0;
}
