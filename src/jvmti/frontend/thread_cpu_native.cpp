#include "jvmti/frontend/thread_cpu_native.h"

#include <string>

#include "base/jni_helpers.h"
#include "jvmti/host_state.h"
#include "jvmti/threads/thread_table.h"

// The text is made with no lock held, and the array after it.
jbyteArray threadCpuTimesArray(JNIEnv* env) {
    if (!env || !g_HostJvmti) return nullptr;
    std::string text = threadCpuTimesText(threadCpuTimes());
    return byteArrayOf(env, text);
}
