// TInstanceTable: the live-object table, every recorded object's record by
// object id; and g_Instances, the agent's one table.
#ifndef QUARNEL_HEAP_INSTANCE_TABLE_H
#define QUARNEL_HEAP_INSTANCE_TABLE_H

#include <absl/container/btree_map.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "base/handles_and_locks.h"
#include "heap/instance_info.h"
#include "heap/node_slabs.h"
#include "jvm/jvmpi.h"

// Ordered by object id, walked in ascending id order like a std::map, with
// many records per node: walks of the whole table (reports, the pool's
// growth) touch far fewer cache lines. Abseil's own btree_map aims at
// 256-byte nodes, which hold only three 64-byte records: node headers and
// child pointers then cost a third again of the records. Nodes of 2 KiB
// hold 31, and ids arrive mostly in ascending order, so leaves fill up.
constexpr int kInstanceNodeBytes = 2048;

// btree_map offers no choice of node size, so the table is built from the
// Abseil classes btree_map itself is made of (Abseil 20220623); the checks
// below fail to compile should a later Abseil make them mean something else.
// Its nodes come from slabs of their own (node_slabs.h).
using TInstanceEntry = std::pair<const jobjectID, TInstanceInfo>;
template <int NodeBytes, class Allocator>
using TInstanceParams = absl::container_internal::map_params<jobjectID, TInstanceInfo, std::less<jobjectID>, Allocator,
                                                             NodeBytes, /*IsMulti=*/false>;
template <int NodeBytes, class Allocator>
using TInstanceMap = absl::container_internal::btree_map_container<
    absl::container_internal::btree<TInstanceParams<NodeBytes, Allocator>>>;

static_assert(TInstanceParams<kInstanceNodeBytes, std::allocator<TInstanceEntry>>::kTargetNodeSize ==
                  kInstanceNodeBytes,
              "the node size is no longer the fifth parameter of Abseil's map_params");
static_assert(std::is_base_of_v<TInstanceMap<256, std::allocator<TInstanceEntry>>,
                                absl::btree_map<jobjectID, TInstanceInfo>>,
              "absl::btree_map is no longer this container with 256-byte nodes");

class TInstanceTable : public TInstanceMap<kInstanceNodeBytes, TNodeSlabAllocator<TInstanceEntry>> {
    using Base = TInstanceMap<kInstanceNodeBytes, TNodeSlabAllocator<TInstanceEntry>>;

public:
    using Base::Base;
    TInstanceTable() {}
};

// The live-object table.
extern TInstanceTable& g_Instances QUARNEL_GUARDED_BY(g_CSInstances);

#endif
