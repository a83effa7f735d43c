/*
 * Keeps no frames: getCallFrame returns null and freeCallFrame does nothing.
 */
#include "registry/jvm_info.h"

JVMPI_CallFrame* TJVMInfo::getCallFrame() {
    return nullptr;
}

void TJVMInfo::freeCallFrame(JVMPI_CallFrame*) {}
