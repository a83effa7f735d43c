// The ages of a type's live objects by allocation site: for each node of
// the allocation-site tree, how many of the objects (and bytes) through it
// and allocated in it are at least each of a few ages old. One walk of the
// live-object table gives the site tree and its ages together, as the text
// of getAllocationSiteAges.
#ifndef QUARNEL_HEAP_SITE_AGES_H
#define QUARNEL_HEAP_SITE_AGES_H

#include <jni.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/handles_and_locks.h"
#include "heap/allocation_site.h"

struct TSiteAgesReport {
    std::string sites;  // the text of getAllocationSites, byte for byte
    std::string ages;   // "ages a1 .. ak\n", then the same tree with the aged figures
};

// Appends the ages tree of root: the header line "ages" and the minimum
// ages, then for each node in the order and nesting of the site tree
// "name" and, per age, "total bytes own ownBytes" of the objects at least
// that old, each group rounded and summed as the site tree's figures are.
void printSiteAges(const TAllocationSite& root, const std::vector<int64_t>& minAges, std::string& text);

// Both texts for the type named typeName; nothing when no live object has it.
std::optional<TSiteAgesReport> renderSiteAges(const std::string& typeName, const std::vector<int64_t>& minAges)
    QUARNEL_REQUIRES(g_CSInstances);

// The minimum ages of a Java array, none for null.
std::vector<int64_t> minAgesOf(JNIEnv* env, jlongArray minAges);

// getAllocationSiteAges: "<length of the site tree>\n", the site tree, the
// ages tree, as a new Java byte array; null for a null type name, for a name
// no live object has, or when the JVM cannot create the array. A null array
// of ages asks for none (the ages tree then holds the names alone).
jbyteArray siteAgesArray(JNIEnv* env, jbyteArray typeName, jlongArray minAges) QUARNEL_EXCLUDES(g_CSInstances);

#endif
