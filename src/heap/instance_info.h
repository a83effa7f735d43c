// TInstanceInfo: the record of one live object, and the live-object table.
#ifndef QUARNEL_HEAP_INSTANCE_INFO_H
#define QUARNEL_HEAP_INSTANCE_INFO_H

#include <absl/container/btree_map.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "jvm/jvmpi.h"

// A record owns the pool buffer its trace points at and hands it back when it
// dies. It cannot be copied, so no second owner of a buffer can ever exist;
// a move hands the buffer over and leaves the source without one (the
// table's B-tree moves records between its nodes as it splits and merges
// them). A frame pointer lives only in a record's trace, so it stays valid
// wherever the record is moved to.
//
// Records are made, refreshed, moved and destroyed only inside g_Instances,
// with g_CSInstances held (the pool the buffer returns to is guarded by it
// too).
class TInstanceInfo {
public:
    TInstanceInfo();
    ~TInstanceInfo();
    TInstanceInfo(const TInstanceInfo&) = delete;
    TInstanceInfo& operator=(const TInstanceInfo&) = delete;
    TInstanceInfo(TInstanceInfo&& other) noexcept;
    TInstanceInfo& operator=(TInstanceInfo&& other) noexcept;

    JVMPI_CallTrace* getTrace() { return &m_Trace; }

    // Hands the trace buffer back to the pool, if the record holds one.
    void releaseTrace();

    JVMPI_CallTrace m_Trace;  // frames null when no trace was taken
    jint m_BasicType = 0;
    jobjectID m_ClassId = nullptr;
    int64_t m_Size = 0;
    int64_t m_BirthTime;  // milliseconds since 1970, 64-bit: never wraps
};

// Ordered by object id, walked in ascending id order like a std::map, with
// many records per node: walks of the whole table (reports, the pool's
// growth) touch far fewer cache lines. Abseil's own btree_map aims at
// 256-byte nodes, which hold only three 64-byte records: node headers and
// child pointers then cost a third again of the records. Nodes of 2 KiB
// hold 31, and ids arrive mostly in ascending order, so leaves fill up.
constexpr int kInstanceNodeBytes = 2048;

class TInstanceTable : public absl::container_internal::btree_map_container<
                           absl::container_internal::btree<absl::container_internal::map_params<
                               jobjectID, TInstanceInfo, std::less<jobjectID>,
                               std::allocator<std::pair<const jobjectID, TInstanceInfo>>, kInstanceNodeBytes,
                               /*IsMulti=*/false>>> {
    using Base = typename TInstanceTable::btree_map_container;

public:
    using Base::Base;
    TInstanceTable() {}
};

#endif
