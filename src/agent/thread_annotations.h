// Clang's thread-safety annotations. They let a clang build with
// -Wthread-safety check each lock's contract; other compilers see nothing.
#ifndef QUARNEL_AGENT_THREAD_ANNOTATIONS_H
#define QUARNEL_AGENT_THREAD_ANNOTATIONS_H

#if defined(__clang__)
#define QUARNEL_TSA(x) __attribute__((x))
#else
#define QUARNEL_TSA(x)
#endif

// Abseil's headers (the live-object table's B-tree) define some of these
// names too, with the same meaning; ours are the ones in force.
#undef GUARDED_BY
#undef PT_GUARDED_BY
#undef NO_THREAD_SAFETY_ANALYSIS

#define CAPABILITY(x) QUARNEL_TSA(capability(x))
#define SCOPED_CAPABILITY QUARNEL_TSA(scoped_lockable)
#define GUARDED_BY(x) QUARNEL_TSA(guarded_by(x))
#define PT_GUARDED_BY(x) QUARNEL_TSA(pt_guarded_by(x))
#define REQUIRES(...) QUARNEL_TSA(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) QUARNEL_TSA(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) QUARNEL_TSA(acquire_capability(__VA_ARGS__))
#define RELEASE(...) QUARNEL_TSA(release_capability(__VA_ARGS__))
#define NO_THREAD_SAFETY_ANALYSIS QUARNEL_TSA(no_thread_safety_analysis)

#endif
