// Routes each JVMPI event to its owner. Each route takes at most the one lock
// its handler needs and holds it only for that handler; the requested object
// dump takes none, since it arrives inside the monitor route's RequestEvent.
#include "agent/dispatcher.h"

#include "agent/frontend_bridge.h"
#include "agent/globals.h"
#include "agent/monitor_wait.h"
#include "heap/live_objects.h"
#include "registry/jvm_info.h"

namespace {
// The JVM sets the requested bit on events it sends in answer to RequestEvent. A dump without that
// bit matches no case and is ignored.
constexpr jint kRequestedObjectDump = JVMPI_EVENT_OBJECT_DUMP | JVMPI_REQUESTED_EVENT;

// Null when the calling thread is not attached, as GetEnv's status is not looked at. The two
// handlers given the result check for null themselves.
JNIEnv* currentEnv() {
    void* env = nullptr;
    jvm->GetEnv(&env, JNI_VERSION_1_2);
    return static_cast<JNIEnv*>(env);
}

// The acquire pairs with the release stores that set and clear the flag, so a thread that sees it
// set also sees what was written before it.
bool initialised() {
    return initDone.load(std::memory_order_acquire);
}
}  // namespace

// The current thread's env is looked up only by the routes that use it: the
// allocations and frees, the most frequent events by far, need none.
extern "C" void notifyEvent(JVMPI_Event* event) {
    switch (event->event_type) {
        case JVMPI_EVENT_JVM_INIT_DONE:
            initDone.store(true, std::memory_order_release);
            break;
        case JVMPI_EVENT_JVM_SHUT_DOWN:
            flushFrontEnd(currentEnv());
            break;
        case JVMPI_EVENT_THREAD_START:
            TJVMInfo::instance()->addThread(event);
            break;
        case JVMPI_EVENT_THREAD_END:
            TJVMInfo::instance()->remThread(event);
            break;
        case JVMPI_EVENT_CLASS_LOAD: {
            CLocker<TMutex> lock(g_CSInstances);
            TJVMInfo::instance()->addClass(event);
            break;
        }
        case JVMPI_EVENT_CLASS_LOAD_HOOK:
            handleClassLoadHook(currentEnv(), event);
            break;
        case JVMPI_EVENT_OBJECT_ALLOC:
            if (initialised()) {
                TAllocationTaken taken = takeAllocationTrace(event->env_id);
                CLocker<TMutex> lock(g_CSInstances, CLocker<TMutex>::TSpinFirst{});
                recordAllocation(event, taken);
            }
            break;
        case JVMPI_EVENT_OBJECT_FREE:
            if (initialised()) {
                CLocker<TMutex> lock(g_CSInstances, CLocker<TMutex>::TSpinFirst{});
                forgetObject(event->u.obj_free.obj_id);
            }
            break;
        case JVMPI_EVENT_OBJECT_MOVE:
            if (initialised()) {
                CLocker<TMutex> lock(g_CSInstances);
                TJVMInfo::instance()->moveClass(event->u.obj_move.obj_id, event->u.obj_move.new_obj_id);
            }
            break;
        case JVMPI_EVENT_MONITOR_WAIT:
        case JVMPI_EVENT_MONITOR_WAITED:
            if (initialised()) handleMonitorWait(event);
            break;
        case kRequestedObjectDump:
            printObjectDump(event);
            break;
        default:
            break;
    }
}
