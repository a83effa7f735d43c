// The earlier trees of the threads: the call trees each thread's tree held
// before it started over with another outermost method, handed to the front
// end by getEarlierTrees. They are taken together with the sampling report,
// under the same lock hold: fetched apart, a tree replaced in between would
// be both the report's current tree and an earlier one.
//
// The text is the report's for those threads that have earlier trees, in
// the report's order: each one's thread line as the report has it, then each
// earlier tree in the report's call-tree lines.
#ifndef QUARNEL_SAMPLING_EARLIER_TREES_REPORT_H
#define QUARNEL_SAMPLING_EARLIER_TREES_REPORT_H

#include <jni.h>

#include <string>

#include "base/handles_and_locks.h"

// The text of the earlier trees at the last report.
extern std::string& g_EarlierTreesText QUARNEL_GUARDED_BY(g_SamplingCS);

// Writes the earlier trees of every thread and keeps the text until the
// next report; called by the report's build, which holds the lock.
void keepEarlierTrees() QUARNEL_REQUIRES(g_SamplingCS);

// The earlier trees as they stood at the last sampling report (empty before
// the first) as a new Java byte array; null when it cannot be made.
jbyteArray getEarlierTrees(JNIEnv* env) QUARNEL_EXCLUDES(g_SamplingCS);

#endif
