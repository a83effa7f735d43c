// The sampling report handed to the front end by getSamplingData.
#ifndef QUARNEL_SAMPLING_SAMPLING_REPORT_H
#define QUARNEL_SAMPLING_SAMPLING_REPORT_H

#include <jni.h>

#include <string>
#include <vector>

#include "base/handles_and_locks.h"

class TJVMInfo;
class TThreadInfo;

// Live threads in env order, then ended threads in order of ending.
std::vector<TThreadInfo*> threadsInReportOrder(TJVMInfo& registry) QUARNEL_REQUIRES(g_SamplingCS);

// Builds the report of every thread, live and ended, under g_SamplingCS,
// and keeps the earlier trees as they stand with it (earlier_trees_report.h).
std::string buildSamplingReport() QUARNEL_EXCLUDES(g_SamplingCS);

// The report as a new Java byte array; null when the array cannot be made.
jbyteArray getSamplingData(JNIEnv* env) QUARNEL_EXCLUDES(g_SamplingCS);

#endif
