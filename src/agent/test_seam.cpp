#include "agent/test_seam.h"

#include "agent/globals.h"
#include "registry/jvm_info.h"

void resetAgentForTests() {
    jvm = nullptr;
    jvmpi_interface = nullptr;
    initDone = false;
    hookMe = 0;
    g_TraceClass = nullptr;
    g_InstrumentClassMethod = nullptr;
    g_ForceWriteMethod = nullptr;
    g_SitesLevel = 10;
    {
        CLocker<TMutex> lock(g_MonitorCS);
        g_MonitorObj = nullptr;
    }
    {
        CLocker<TMutex> lock(g_SamplingCS);
        g_OutputString.clear();
    }
    g_Filters.resetForTests();
    {
        // Records hand their buffers back to the pool before the pool goes.
        CLocker<TMutex> lock(g_CSInstances);
        g_Instances.clear();
    }
    TJVMInfo::instance()->resetForTests();
}
