// The signal that walks threads (ticks, requests, identities): a real-time
// signal that nothing else in the process handles, not SIGPROF, so that
// another profiler's SIGPROF handler, installed before the host's or after
// it, neither takes the host's ticks nor has its own taken for them.
#ifndef QUARNEL_JVMTI_STACKS_WALK_SIGNAL_H
#define QUARNEL_JVMTI_STACKS_WALK_SIGNAL_H

// The signal, chosen on the first call (the highest real-time signal below
// the last few whose action is still the default); 0 when none is free.
int walkSignal();

#endif
