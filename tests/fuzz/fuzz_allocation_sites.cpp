// Type names of fuzzed bytes through getAllocationSites over a populated
// table: null, or a report whose sums hold; never a crash or an overread.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "heap_report_check.h"

namespace {
// Loads four classes with ids 100 to 103, two of them sharing the name "pkg.Node" and one with a
// blank in its name, which the report check has to read as part of the name.
void populate() {
    fuzz::loadAgent("2,6,0");
    sim::SimJvm& jvm = fuzz::jvm();
    jvm.deliver(JVMPI_EVENT_JVM_INIT_DONE);
    const char* names[] = {"java.lang.String", "pkg.Node", "a b", "pkg.Node"};
    for (uintptr_t c = 0; c < 4; ++c) {
        std::vector<sim::MethodSpec> methods;
        for (uintptr_t m = 0; m < 4; ++m)
            methods.push_back({sim::methodId(c * 4 + m + 1), "m" + std::to_string(m), "()V", 1, 2});
        sim::ClassLoadEvent load(sim::objectId(100 + c), names[c], "X.java", methods);
        jvm.deliver(load.event());
    }
    JNIEnv* env = fuzz::mainEnv();
    const jint codes[] = {0, 2, 10, 5};
    for (uintptr_t o = 1; o <= 2000; ++o) {
        std::vector<sim::Frame> frames;
        // Traces run from no frames to six, the depth given in the options. The ids fall in 1 to
        // 16, just those the four loads declared.
        for (uintptr_t f = 0; f < o % 7; ++f)
            frames.push_back({static_cast<jint>(f), sim::methodId(1 + (o * 7 + f) % 16)});
        jvm.setCallTrace(env, frames);
        // Each ninth object names class 999, which no load declared, so the table also holds
        // objects of an unregistered class.
        jvm.deliverAlloc(env, sim::objectId(o), o % 9 == 0 ? sim::objectId(999) : sim::objectId(100 + o % 4),
                         codes[o % 4], static_cast<jint>(8 + o % 100));
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The table is filled on the first input only; later inputs just query it.
    static bool populated = false;
    if (!populated) {
        fuzz::jvm().logCallTraces(false);
        populate();
        populated = true;
    }
    std::string name(reinterpret_cast<const char*>(data), size);
    jbyteArray sites =
        Java_qelt_trace_Trace_getAllocationSites(fuzz::mainEnv(), nullptr, fuzz::byteArray(name));
    // Null is an accepted answer, so only a returned report is checked.
    if (sites) {
        std::vector<jbyte> bytes = sim::SimJvm::bytesOf(sites);
        FUZZ_CHECK(sim::checkAllocationSites(std::string(bytes.begin(), bytes.end())).empty());
    }
    fuzz::jvm().releaseObjects();
    return 0;
}
