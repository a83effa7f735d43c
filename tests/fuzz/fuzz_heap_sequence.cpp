// Sequences of allocations, frees, class loads, class moves and report calls
// decoded from the input. After each step the live-object table matches a
// plain model of it, and every report keeps the invariants of its format.
#include <map>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "heap/instance_table.h"
#include "heap_report_check.h"
#include "registry/jvm_info.h"

namespace {
// The entry is chosen by a byte modulo the array's length, so adding or reordering codes changes
// what saved inputs decode to.
const jint kCodes[] = {0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 1, 3, 99};

std::string reportText(jbyteArray array) {
    if (!array) return "";
    std::vector<jbyte> bytes = sim::SimJvm::bytesOf(array);
    return std::string(bytes.begin(), bytes.end());
}

size_t liveCount() QUARNEL_NO_THREAD_SAFETY_ANALYSIS {
    return g_Instances.size();
}

// A depth above 0 demands a frames pointer even for a trace of no frames, and depth 0 demands
// null. With depth 5 a record may hold 0 to 5 frames.
void checkTraces(jint depth) QUARNEL_NO_THREAD_SAFETY_ANALYSIS {
    for (const auto& entry : g_Instances) {
        const JVMPI_CallTrace trace = entry.second.trace();
        FUZZ_CHECK((trace.frames != nullptr) == (depth > 0));
        FUZZ_CHECK(trace.num_frames >= 0 && trace.num_frames <= (depth > 0 ? depth : 0));
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TInput input(data, size);
    // A byte of 27 gives depth 3 and the options "2,3,0": mask 2 adds three events to the basic
    // five, and the last 0 asks for no system thread.
    jint depth = static_cast<jint>(input.byte() % 12);
    std::string options = "2," + std::to_string(depth) + ",0";
    fuzz::loadAgent(options.c_str());
    sim::SimJvm& jvm = fuzz::jvm();
    // Heap events are recorded only from here on, so without it the first allocation would already
    // make the table and the model differ.
    jvm.deliver(JVMPI_EVENT_JVM_INIT_DONE);
    JNIEnv* env = fuzz::mainEnv();
    std::map<jobjectID, bool> model;  // the live objects the table must hold
    // Names to ask allocation sites for. Each class load adds two more, so later steps can also
    // pick loaded classes and their arrays.
    std::vector<std::string> typeNames{"int[]", "unknown", "unknown[]", "???", ""};

    for (int step = 0; step < 200 && !input.empty(); ++step) {
        switch (input.byte() % 7) {
            case 0:
            case 1: {
                // Just 64 ids, so an object is often allocated again while live; the model then
                // keeps one entry, and so must the table.
                jobjectID object = sim::objectId(input.number(64));
                std::vector<sim::Frame> frames;
                // Up to 15 frames against a depth of at most 11, so some stacks must be cut short.
                for (int f = 0, n = input.byte() % 16; f < n; ++f)
                    frames.push_back({static_cast<jint>(input.byte()), sim::methodId(1 + input.byte() % 24)});
                jvm.setCallTrace(env, frames);
                jint code = kCodes[input.byte() % (sizeof kCodes / sizeof kCodes[0])];
                // Two bytes reach at most 65535, so sizes run from -100 to 65435, negative ones
                // and zero included.
                jint bytes = static_cast<jint>(input.number(70000)) - 100;
                jvm.deliverAlloc(env, object, sim::objectId(1000 + input.byte() % 6), code, bytes);
                model[object] = true;
                break;
            }
            case 2: {
                jobjectID object = sim::objectId(input.number(64));
                jvm.deliverFree(object);
                // Freeing an id that is not live changes nothing here, and the table must ignore
                // it too.
                model.erase(object);
                break;
            }
            case 3: {
                std::string name = "pkg.C" + std::to_string(input.byte() % 5);
                std::vector<sim::MethodSpec> methods;
                for (int m = 0, n = input.byte() % 4; m < n; ++m)
                    methods.push_back(
                        {sim::methodId(1 + input.byte() % 24), "m" + std::to_string(m), "()V", 1, 2});
                sim::ClassLoadEvent load(sim::objectId(1000 + input.byte() % 8), name, "C.java", methods);
                jvm.deliver(load.event());
                typeNames.push_back(name);
                typeNames.push_back(name + "[]");
                break;
            }
            // Moves stay within the class ids, 1000 to 1007, clear of the object ids 0 to 63, so
            // the model needs no change.
            case 4:
                jvm.deliverMove(sim::objectId(1000 + input.byte() % 8),
                                sim::objectId(1000 + input.byte() % 8));
                break;
            case 5: {
                // Gives -1, 0 or 1.
                jlong minAge = static_cast<jlong>(input.number(3)) - 1;
                std::string histogram = reportText(Java_qelt_trace_Trace_getHeapInfo(env, nullptr, minAge));
                FUZZ_CHECK(sim::checkHeapHistogram(histogram).empty());
                break;
            }
            case 6: {
                const std::string& name = typeNames[input.byte() % typeNames.size()];
                jbyteArray sites =
                    Java_qelt_trace_Trace_getAllocationSites(env, nullptr, fuzz::byteArray(name));
                // Null is an accepted answer, as the name may belong to no known type.
                if (sites) FUZZ_CHECK(sim::checkAllocationSites(reportText(sites)).empty());
                break;
            }
        }
        FUZZ_CHECK(liveCount() == model.size());
    }
    checkTraces(depth);
    FUZZ_CHECK(!env->ExceptionCheck());
    return 0;
}
