// Forwards to base/tmutex.h until src/jvmti is converted to include it.
#include "base/tmutex.h"
