// The test seam: every global back to its value at load, in one place.
#include "agent/test_seam.h"

#include "agent/globals.h"
#include "agent/startup.h"
#include "heap/call_frame_pool.h"
#include "heap/instance_table.h"
#include "heap/sample_weight.h"
#include "heap/trace_depth.h"
#include "registry/filter_list.h"
#include "registry/jvm_info.h"
#include "sampling/earlier_trees_report.h"
#include "sampling/report_output.h"

void resetAgentForTests() {
    jvm = nullptr;
    jvmpi_interface = nullptr;
    initDone = false;
    hookMe = 0;
    g_TraceClass = nullptr;
    g_InstrumentClassMethod = nullptr;
    g_ForceWriteMethod = nullptr;
    g_SitesLevel = 10;
    g_HeapSamplingInterval = 0;
    resetSamplerStartForTests();
    {
        CLocker<TMutex> lock(g_MonitorCS);
        g_MonitorObj = nullptr;
    }
    {
        CLocker<TMutex> lock(g_SamplingCS);
        g_OutputString.clear();
        g_EarlierTreesText.clear();
    }
    g_Filters.resetForTests();
    {
        // Records hand their buffers back to the pool before the pool goes.
        CLocker<TMutex> lock(g_CSInstances);
        g_Instances.clear();
        g_CallFramePool.startOver();
    }
    TJVMInfo::instance()->resetForTests();
}
