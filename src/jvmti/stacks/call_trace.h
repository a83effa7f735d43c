// JVMPI GetCallTrace through JVMTI GetStackTrace: the frames of a thread,
// innermost first, each with its method and its source line.
#ifndef QUARNEL_JVMTI_STACKS_CALL_TRACE_H
#define QUARNEL_JVMTI_STACKS_CALL_TRACE_H

#include "jvm/jvmpi.h"

// Fills at most `depth` frames of the thread of trace->env_id. The calling
// thread's own stack is read directly; another thread's from a signal on
// that thread where the JVM allows it (async_call_trace.h), otherwise
// through its borrowed reference (JVMTI takes a consistent snapshot by
// handshake).
// Frames without a method are left out, so no frame has a null method id.
// An unknown thread, or a JVM that cannot walk the stack, gives 0 frames.
void hostGetCallTrace(JVMPI_CallTrace* trace, jint depth);

#endif
