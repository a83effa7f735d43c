// A stand-in for the JVM's JVMTI in the host's tests: a function table the
// test fills in, installed as the host's environment with a JavaVM as the
// real one, and the threads announced to the host's table through it; all
// of it is put back as it was by restore().
#ifndef QUARNEL_TESTS_HOST_STAND_IN_H
#define QUARNEL_TESTS_HOST_STAND_IN_H

#include <gtest/gtest.h>
#include <jvmti.h>

#include <vector>

#include "jvmti/host_state.h"
#include "jvmti/threads/thread_table.h"

class THostStandIn {
public:
    jvmtiInterface_1_ table{};

    // From here on the host calls the table, and takes vm for the real JavaVM.
    void install(JavaVM* vm) {
        m_Jvmti.functions = &table;
        m_PreviousJvmti = g_HostJvmti;
        m_PreviousVm = g_RealVm;
        g_HostJvmti = &m_Jvmti;
        g_RealVm = vm;
    }

    // A thread the host's table knows until restore().
    JNIEnv* knownThread(JNIEnv* env) {
        EXPECT_TRUE(addThreadEntry(env, reinterpret_cast<jthread>(env)));
        m_Threads.push_back(env);
        return env;
    }

    void restore() {
        for (JNIEnv* env : m_Threads) removeThreadEntry(env);
        m_Threads.clear();
        g_HostJvmti = m_PreviousJvmti;
        g_RealVm = m_PreviousVm;
    }

private:
    _jvmtiEnv m_Jvmti{};
    jvmtiEnv* m_PreviousJvmti = nullptr;
    JavaVM* m_PreviousVm = nullptr;
    std::vector<JNIEnv*> m_Threads;
};

#endif
