// The table's lock is a leaf: held for one map operation only. Entries are
// shared pointers, moved out of the map before the lock is released, so an
// entry's destructor (a JNI call) never runs under the lock.
#include "jvmti/thread_table.h"

#include <map>

#include "agent/tmutex.h"
#include "jvmti/host_state.h"

class TThreadEntry {
public:
    explicit TThreadEntry(jthread reference) : m_Reference(reference) {}
    ~TThreadEntry() {
        // Past VMDeath a JNI call may never return; the reference is left.
        if (g_HostDead.load(std::memory_order_acquire)) return;
        if (JNIEnv* env = hostCurrentEnv()) env->DeleteGlobalRef(m_Reference);
    }
    TThreadEntry(const TThreadEntry&) = delete;
    TThreadEntry& operator=(const TThreadEntry&) = delete;

    jthread reference() const { return m_Reference; }

private:
    const jthread m_Reference;
};

namespace {
struct TThreadTable {
    TMutex lock;
    std::map<JNIEnv*, std::shared_ptr<TThreadEntry>> entries GUARDED_BY(lock);
};

TThreadTable& table() {
    static TThreadTable* const threads = new TThreadTable();
    return *threads;
}
}  // namespace

TBorrowedThread::TBorrowedThread(std::shared_ptr<TThreadEntry> entry) : m_Entry(std::move(entry)) {}

jthread TBorrowedThread::get() const {
    return m_Entry ? m_Entry->reference() : nullptr;
}

bool addThreadEntry(JNIEnv* env, jthread thread) {
    if (!env || !thread || hasThreadEntry(env)) return false;
    auto reference = static_cast<jthread>(env->NewGlobalRef(thread));
    if (!reference) return false;
    auto entry = std::make_shared<TThreadEntry>(reference);
    bool added = false;
    {
        CLocker<TMutex> lock(table().lock);
        added = table().entries.emplace(env, entry).second;
    }
    // A thread registers only itself, so a lost race cannot happen; the
    // test keeps the table right even so. The unused entry dies here.
    return added;
}

bool hasThreadEntry(JNIEnv* env) {
    CLocker<TMutex> lock(table().lock);
    return table().entries.count(env) != 0;
}

TBorrowedThread borrowThread(JNIEnv* env) {
    std::shared_ptr<TThreadEntry> entry;
    {
        CLocker<TMutex> lock(table().lock);
        auto found = table().entries.find(env);
        if (found != table().entries.end()) entry = found->second;
    }
    return TBorrowedThread(std::move(entry));
}

void removeThreadEntry(JNIEnv* env) {
    std::shared_ptr<TThreadEntry> entry;
    {
        CLocker<TMutex> lock(table().lock);
        auto found = table().entries.find(env);
        if (found == table().entries.end()) return;
        entry = std::move(found->second);
        table().entries.erase(found);
    }
}
