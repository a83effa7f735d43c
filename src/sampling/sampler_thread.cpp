#include "sampling/sampler_thread.h"

JVMPI_RawMonitor g_SamplingMonitor = nullptr;

extern "C" void sample_thread_loop(void*) {}
