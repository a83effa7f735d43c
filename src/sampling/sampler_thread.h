// The sampler thread "QELT CPU sampler".
#ifndef QUARNEL_SAMPLING_SAMPLER_THREAD_H
#define QUARNEL_SAMPLING_SAMPLER_THREAD_H

#include <cstdint>

#include "jvm/jvmpi.h"

// The thread's body, started through CreateSystemThread; never returns.
extern "C" void sample_thread_loop(void* unused);

extern JVMPI_RawMonitor g_SamplingMonitor;

// While paused the sampler takes no sample and wakes only to see whether
// it still is.
void pauseSampling(bool paused);
bool samplingPaused();

// Call traces taken with at least one frame, since the agent started.
uint64_t samplesTaken();

#endif
