// Shared ground of the fuzz targets: one simulated JVM per process, reused
// for every input, and a fresh agent loaded on it for each input.
#ifndef QUARNEL_TESTS_FUZZ_SUPPORT_H
#define QUARNEL_TESTS_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "agent/entry_points.h"
#include "sim_jvm.h"

namespace fuzz {

// Reads the fuzz input piece by piece; past its end every read gives zeros.
class TInput {
public:
    TInput(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool empty() const { return m_Used >= m_Size; }
    uint8_t byte() { return m_Used < m_Size ? m_Data[m_Used++] : 0; }
    uint32_t number(uint32_t below) { return below ? (uint32_t{byte()} << 8 | byte()) % below : 0; }
    // A string of up to `limit` bytes, zero bytes left out.
    std::string text(size_t limit) {
        size_t length = number(static_cast<uint32_t>(limit + 1));
        std::string out;
        for (size_t i = 0; i < length && !empty(); ++i) {
            char c = static_cast<char>(byte());
            if (c) out += c;
        }
        return out;
    }
    std::string rest() {
        std::string out(reinterpret_cast<const char*>(m_Data + m_Used), m_Size - m_Used);
        m_Used = m_Size;
        return out;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Used = 0;
};

// The process's sim, its calling thread attached as "main".
inline sim::SimJvm& jvm() {
    static sim::SimJvm* made = [] {
        // The agent's diagnostics would drown the fuzzer's own output.
        if (!std::freopen("/dev/null", "w", stdout)) std::abort();
        return &sim::SimJvm::create({true, false});
    }();
    return *made;
}

inline JNIEnv* mainEnv() {
    static JNIEnv* env = jvm().attachCurrentThread("main");
    return env;
}

// A fresh agent loaded with the options (which must yield a field).
inline void loadAgent(const char* options) {
    sim::resetAgent();
    jvm().forgetRecords();
    mainEnv();
    if (JVM_OnLoad(jvm().vm(), const_cast<char*>(options), nullptr) != JNI_OK) std::abort();
}

inline jbyteArray byteArray(const std::string& bytes) {
    return jvm().newByteArray(std::vector<jbyte>(bytes.begin(), bytes.end()));
}

// A failed invariant is a crash the fuzzer reports.
#define FUZZ_CHECK(condition)                                                                       \
    do {                                                                                            \
        if (!(condition)) {                                                                         \
            std::fprintf(stderr, "invariant failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                           \
        }                                                                                           \
    } while (0)

}  // namespace fuzz

#endif
