// Memory that JVMTI hands out must go back through Deallocate; TJvmtiMemory
// owns one such block and gives it back on every way out of a scope.
#ifndef QUARNEL_JVMTI_JVMTI_MEMORY_H
#define QUARNEL_JVMTI_JVMTI_MEMORY_H

#include <jvmti.h>

#include "jvmti/host_state.h"

template <class T>
class TJvmtiMemory {
public:
    TJvmtiMemory() = default;
    ~TJvmtiMemory() { reset(); }
    TJvmtiMemory(const TJvmtiMemory&) = delete;
    TJvmtiMemory& operator=(const TJvmtiMemory&) = delete;

    // The address to pass to a JVMTI function that fills in a pointer.
    T** out() {
        reset();
        return &m_Pointer;
    }
    T* get() const { return m_Pointer; }
    explicit operator bool() const { return m_Pointer != nullptr; }

private:
    void reset() {
        // After VMDeath the JVM may be gone; a block left over then is kept.
        if (m_Pointer && !g_HostDead.load(std::memory_order_acquire))
            g_HostJvmti->Deallocate(reinterpret_cast<unsigned char*>(m_Pointer));
        m_Pointer = nullptr;
    }

    T* m_Pointer = nullptr;
};

#endif
