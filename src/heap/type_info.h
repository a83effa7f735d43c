// TTypeInfo: the totals of one type within one heap histogram, and the
// ordering of types by their total size.
#ifndef QUARNEL_HEAP_TYPE_INFO_H
#define QUARNEL_HEAP_TYPE_INFO_H

#include <cstdint>
#include <map>
#include <utility>

#include "jvm/jvmpi.h"

// A type is its basic-type code and its whole class id: objects of a class
// and arrays of it are two types, and so are two class ids of one name.
using TTypeKey = std::pair<jint, jobjectID>;

class TTypeInfo {
public:
    TTypeInfo() = default;

    jint m_BasicType = 0;
    jobjectID m_ClassId = nullptr;
    int64_t m_Instances = 0;
    int64_t m_Bytes = 0;
};

using TTypeMap = std::map<TTypeKey, TTypeInfo>;

// Puts the larger type first (by m_Bytes, strictly); equal sizes in no fixed order.
class CompareClassBySize {
public:
    explicit CompareClassBySize(const TTypeMap& types) : m_Types(types) {}
    bool operator()(const TTypeKey& a, const TTypeKey& b) const {
        return m_Types.at(a).m_Bytes > m_Types.at(b).m_Bytes;
    }

private:
    const TTypeMap& m_Types;
};

#endif
