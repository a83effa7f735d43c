// The allocation-site report: for the type of a given name, the allocation
// traces of its live objects merged into one tree, as the text of
// getAllocationSites.
#ifndef QUARNEL_HEAP_ALLOCATION_SITES_H
#define QUARNEL_HEAP_ALLOCATION_SITES_H

#include <jni.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/handles_and_locks.h"
#include "heap/allocation_site.h"

// The merged tree of the type named typeName, as renderAllocationSites
// prints it; when minAges are given, each node also counts what it owns
// that is at least each of them old (in milliseconds, at `now`). Nothing
// when no live object has the name.
std::optional<TAllocationSite> mergeAllocationSites(const std::string& typeName, const std::vector<int64_t>& minAges,
                                                    int64_t now) QUARNEL_REQUIRES(g_CSInstances);

// The tree of the type named typeName: the type of the first record (in
// object-id order) with that name; only objects of its class id and code are
// merged. Nothing when no live object has the name.
std::optional<std::string> renderAllocationSites(const std::string& typeName) QUARNEL_REQUIRES(g_CSInstances);

// getAllocationSites: the report as a new Java byte array; null for a null
// argument, for a name no live object has, or when the JVM cannot create the
// array.
jbyteArray allocationSitesArray(JNIEnv* env, jbyteArray typeName) QUARNEL_EXCLUDES(g_CSInstances);

#endif
