// The sampler thread "QELT CPU sampler".
#ifndef QUARNEL_SAMPLING_SAMPLER_THREAD_H
#define QUARNEL_SAMPLING_SAMPLER_THREAD_H

#include "jvm/jvmpi.h"

// The thread's body, started through CreateSystemThread; never returns.
extern "C" void sample_thread_loop(void* unused);

extern JVMPI_RawMonitor g_SamplingMonitor;

#endif
