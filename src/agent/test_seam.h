// The agent's one test seam: puts the process-wide state back to that of a
// freshly loaded library, so tests do not depend on each other's order. The
// product never calls it.
#ifndef QUARNEL_AGENT_TEST_SEAM_H
#define QUARNEL_AGENT_TEST_SEAM_H

void resetAgentForTests();

#endif
