// Another profiler in the same JVM, for the tests: it handles SIGPROF and
// has the process sent one every millisecond of CPU (ITIMER_PROF), from its
// Agent_OnLoad ("early", before any handler of Quarnel's) or from a thread of
// its own a while later ("late", after them). At exit it says how many
// signals it got, so a test sees that it was really there.
#include <jni.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {
std::atomic<unsigned long> g_Signals{0};

void onProfilingSignal(int) {
    g_Signals.fetch_add(1, std::memory_order_relaxed);
}

void start() {
    struct sigaction action {};
    action.sa_handler = onProfilingSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPROF, &action, nullptr);
    itimerval every{{0, 1000}, {0, 1000}};
    setitimer(ITIMER_PROF, &every, nullptr);
}

void report() {
    std::fprintf(stderr, "other profiler: %lu SIGPROF signals\n", g_Signals.load());
}
}  // namespace

extern "C" JNIEXPORT jint JNICALL Agent_OnLoad(JavaVM*, char* options, void*) {
    std::atexit(report);
    if (options && std::strcmp(options, "late") == 0) {
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            start();
        }).detach();
    } else {
        start();
    }
    return JNI_OK;
}
