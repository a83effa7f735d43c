// The host's messages to the user: one line each on standard error, under
// the prefix every message of the agent has ("Quarnel: "), flushed at once,
// as the JVM may end before a buffer would be. The statistics printout
// (host_stats.h) is not a message: scripts read it, under a prefix of its own.
#ifndef QUARNEL_JVMTI_HOST_WARNING_H
#define QUARNEL_JVMTI_HOST_WARNING_H

// Prints the prefix, then the text (printf's format), then a line end.
void hostWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
