// The JVMPI function table offered on top of JVMTI.
#ifndef QUARNEL_JVMTI_JVMPI_TABLE_H
#define QUARNEL_JVMTI_JVMPI_TABLE_H

#include "jvm/jvmpi.h"

// Fills every slot of g_HostInterface but NotifyEvent, which the agent sets.
void buildJvmpiTable();

#endif
