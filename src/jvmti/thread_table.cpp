// The table's lock is a leaf: held for one map operation only. Entries are
// shared pointers, moved out of the map before the lock is released, so an
// entry's destructor (a JNI call) never runs under the lock.
#include "jvmti/thread_table.h"

#include <map>

#include "agent/tmutex.h"
#include "jvmti/host_state.h"

class TThreadEntry {
public:
    TThreadEntry(jthread reference, pthread_t native) : m_Reference(reference), m_Native(native) {}
    ~TThreadEntry() {
        // Past VMDeath a JNI call may never return; the reference is left.
        if (g_HostDead.load(std::memory_order_acquire)) return;
        if (JNIEnv* env = hostCurrentEnv()) env->DeleteGlobalRef(m_Reference);
    }
    TThreadEntry(const TThreadEntry&) = delete;
    TThreadEntry& operator=(const TThreadEntry&) = delete;

    jthread reference() const { return m_Reference; }
    pthread_t native() const { return m_Native; }

    // Cleared, under the table's signal lock, when the thread begins to end.
    bool m_Signalable = true;

private:
    const jthread m_Reference;
    const pthread_t m_Native;
};

namespace {
struct TThreadTable {
    TMutex lock;
    // Held across a signal's whole hand-off, and by a thread that begins to
    // end: no signal is sent to a thread once its ending has begun.
    TMutex signalLock;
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
    // A thread registers only itself, so this is its own pthread.
    auto entry = std::make_shared<TThreadEntry>(reference, pthread_self());
    bool added = false;
    {
        CLocker<TMutex> lock(table().lock);
        added = table().entries.emplace(env, entry).second;
    }
    // A lost race cannot happen (see above); the test keeps the table
    // right even so. The unused entry dies here.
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

// Borrowed before the lock is taken, so that it is given back after the
// lock is released: the last borrower's release deletes a JNI reference.
bool signalWhileAlive(JNIEnv* env, void (*send)(pthread_t, void*), void* context) {
    TBorrowedThread thread = borrowThread(env);
    CLocker<TMutex> signalLock(table().signalLock);
    if (!thread || !thread.m_Entry->m_Signalable) return false;
    send(thread.m_Entry->native(), context);
    return true;
}

void closeSignals(JNIEnv* env) {
    TBorrowedThread thread = borrowThread(env);
    CLocker<TMutex> signalLock(table().signalLock);
    if (thread) thread.m_Entry->m_Signalable = false;
}
