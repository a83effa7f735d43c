/*
 * Caches each method's name and filter verdict, and redoes them only when a generation counter has
 * moved. Both public calls go through entryFor, which refreshes the name first; isVisible then
 * checks its verdict against that name and the filter list.
 */
#include "sampling/method_name_cache.h"

#include "registry/jvm_info.h"

TMethodNameCache::TEntry& TMethodNameCache::entryFor(jmethodID method) {
    const TJVMInfo& registry = *TJVMInfo::instance();
    uint64_t renames = registry.renameGeneration();
    uint64_t changes = registry.classGeneration();
    TEntry& entry = m_Entries[method];
    bool inThisReport = (m_Report & 1) && entry.report == m_Report && entry.generation != 0;
    bool fresh = inThisReport ||
                 (entry.generation != 0 && entry.generation == (entry.resolved ? renames : changes) + 1);
    entry.report = m_Report;
    if (!fresh) {
        // Generations are read before the look-up, so a change during it only
        // makes the entry look stale sooner.
        entry.resolved = registry.lookupMethodName(method, entry.name);
        // Stored plus one, so that 0 means never filled even while the registry's generation is
        // still 0.
        entry.generation = (entry.resolved ? renames : changes) + 1;
        // Forces isVisible to test the new name, even if the new generation number equals the old
        // one.
        entry.visibleNameGeneration = UINT64_MAX;
    }
    return entry;
}

const std::string& TMethodNameCache::name(jmethodID method) {
    return entryFor(method).name;
}

bool TMethodNameCache::isVisible(jmethodID method) {
    TEntry& entry = entryFor(method);
    // Read before the snapshot: an append in between leaves an older number here, so the next call
    // tests again.
    uint64_t filters = g_Filters.generation();
    if (entry.filterGeneration != filters || entry.visibleNameGeneration != entry.generation) {
        entry.visible = isVisibleName(entry.name, g_Filters.snapshot());
        entry.filterGeneration = filters;
        entry.visibleNameGeneration = entry.generation;
    }
    return entry.visible;
}
