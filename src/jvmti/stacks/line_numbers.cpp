/*
 * Finds a location's source line by binary search over rows sorted by start.
 */
#include "jvmti/stacks/line_numbers.h"

#include <algorithm>

void sortLineTable(std::vector<TLineEntry>& table) {
    // Stable, so of rows with equal starts the lookup returns the one listed last.
    std::stable_sort(table.begin(), table.end(),
                     [](const TLineEntry& a, const TLineEntry& b) { return a.start < b.start; });
}

jint lineForLocation(const std::vector<TLineEntry>& sortedTable, jlong location) {
    if (location == kNativeLocation) return kNativeLineNumber;
    auto after = std::upper_bound(sortedTable.begin(), sortedTable.end(), location,
                                  [](jlong at, const TLineEntry& entry) { return at < entry.start; });
    if (after == sortedTable.begin()) return kNoLineNumber;
    // With rows at 0 and 8, location 5 gives the row at 0.
    return std::prev(after)->line;
}
