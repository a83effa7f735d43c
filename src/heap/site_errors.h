// The sampling error of a type's allocation sites: for each node of the
// site tree, the records behind its estimates and the sums that estimate
// their variance (sample_weight.h), from the walk that gives the site tree
// and its ages, as the text of getAllocationSiteErrors.
#ifndef QUARNEL_HEAP_SITE_ERRORS_H
#define QUARNEL_HEAP_SITE_ERRORS_H

#include <jni.h>

#include <optional>
#include <string>
#include <vector>

#include "base/handles_and_locks.h"
#include "heap/allocation_site.h"

// Appends the errors tree of root: for each node in the order and nesting
// of the site tree, "name samples countVariance bytesVariance ownSamples
// ownCountVariance ownBytesVariance", the first three of all the objects
// through the node, the last three of those allocated in it; then "+", its
// callees and "-".
void printSiteErrors(const TAllocationSite& root, std::string& text);

// "sitesLength agesLength\n", the site tree, the ages tree and the errors
// tree of the type named typeName; nothing when no live object has it.
std::optional<std::string> renderSiteErrors(const std::string& typeName, const std::vector<int64_t>& minAges)
    QUARNEL_REQUIRES(g_CSInstances);

// getAllocationSiteErrors: that text as a new Java byte array; null for a
// null type name, for a name no live object has, or when the JVM cannot
// create the array. Null minAges asks for no age, as getAllocationSiteAges.
jbyteArray siteErrorsArray(JNIEnv* env, jbyteArray typeName, jlongArray minAges) QUARNEL_EXCLUDES(g_CSInstances);

#endif
