// Display names and visibility of methods as the sampler and the sampling
// report see them, cached. Every sample asks for the name and visibility of
// each of its frames; building a name takes the registry's class lock and a
// string, so names are kept until the registry or the filters change in a
// way that could change them:
// - a resolved name lives until the registry's rename generation moves;
// - "???" (method or class not registered yet) lives until any class change;
// - a visibility answer lives as long as its name and the filter list.
// Used only with g_SamplingCS held, so the cache needs no lock of its own.
#ifndef QUARNEL_SAMPLING_METHOD_NAME_CACHE_H
#define QUARNEL_SAMPLING_METHOD_NAME_CACHE_H

#include <cstdint>
#include <string>
#include <unordered_map>

#include "base/handles_and_locks.h"
#include "jvm/jvmpi.h"

class TMethodNameCache {
public:
    // The display name; the reference is valid until the next call.
    const std::string& name(jmethodID method) QUARNEL_REQUIRES(g_SamplingCS);

    // True when the method passes the filters of g_Filters.
    bool isVisible(jmethodID method) QUARNEL_REQUIRES(g_SamplingCS);

    // Within one report every method keeps the name it first showed, so the
    // blocks of a report agree even while classes register meanwhile.
    void beginReport() QUARNEL_REQUIRES(g_SamplingCS) { ++m_Report; }
    void endReport() QUARNEL_REQUIRES(g_SamplingCS) { ++m_Report; }

    // Test seam: forget everything.
    void clear() { m_Entries.clear(); }

private:
    struct TEntry {
        std::string name;
        bool resolved = false;
        uint64_t generation = 0;  // rename generation if resolved, else class generation
        bool visible = false;
        uint64_t filterGeneration = UINT64_MAX;  // of the visibility answer
        uint64_t visibleNameGeneration = UINT64_MAX;
        uint64_t report = 0;  // the report that last used the name
    };

    TEntry& entryFor(jmethodID method);

    std::unordered_map<jmethodID, TEntry> m_Entries;
    uint64_t m_Report = 0;  // odd while a report is being built
};

// The sampler's and the report's cache.
extern TMethodNameCache& g_MethodNames QUARNEL_GUARDED_BY(g_SamplingCS);

#endif
