// The JavaVM the agent is started on: the real VM with one difference,
// GetEnv for JVMPI version 1 answers with the host's JVMPI table. Every
// other call goes to the real VM, with the real VM as its first argument.
#ifndef QUARNEL_JVMTI_WRAPPED_VM_H
#define QUARNEL_JVMTI_WRAPPED_VM_H

#include "jvm/jvmpi.h"

// The wrapped VM; one per process. Keeps `real` as the host's real VM
// (g_RealVm), which every other file of the host uses too. Later calls with
// another real VM or table replace them.
JavaVM* wrapVm(JavaVM* real, JVMPI_Interface* table);

#endif
