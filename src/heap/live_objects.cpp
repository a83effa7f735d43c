#include "heap/live_objects.h"

void recordAllocation(const JVMPI_Event*) {}

void forgetObject(jobjectID) {}
