// The threads the host has announced, by their real JNIEnv*: the key the
// agent uses, mapped to a global reference to the java.lang.Thread that the
// JVMTI thread calls take. No JVMTI call yields another thread's JNIEnv*, so
// a thread gets in here only on a callback of its own (its ThreadStart, or
// VMInit for main).
//
// A reference is borrowed for each JVMTI call and released after it, with
// no lock held across the call; a thread that ends while borrowed keeps its
// reference until the last borrower lets go.
#ifndef QUARNEL_JVMTI_THREAD_TABLE_H
#define QUARNEL_JVMTI_THREAD_TABLE_H

#include <jvmti.h>

#include <memory>

class TThreadEntry;

// A borrowed reference: valid while this handle lives.
class TBorrowedThread {
public:
    TBorrowedThread() = default;
    explicit TBorrowedThread(std::shared_ptr<TThreadEntry> entry);
    jthread get() const;
    explicit operator bool() const { return m_Entry != nullptr; }

private:
    std::shared_ptr<TThreadEntry> m_Entry;
};

// Registers a thread under its env with a new global reference to it. False
// (and nothing changed) when the env is already registered.
bool addThreadEntry(JNIEnv* env, jthread thread);

bool hasThreadEntry(JNIEnv* env);

// The thread of an env, or an empty handle for an env the host does not know.
TBorrowedThread borrowThread(JNIEnv* env);

// Forgets the env; its reference goes when the last borrower lets go.
void removeThreadEntry(JNIEnv* env);

#endif
