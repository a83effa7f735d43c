// Clang's thread-safety annotations under names of our own. They let a clang
// build with -Wthread-safety check each lock's contract; other compilers see
// nothing. The prefix keeps them apart from the unprefixed names Abseil's
// headers (under the live-object table's B-tree) define for themselves.
#ifndef QUARNEL_BASE_THREAD_ANNOTATIONS_H
#define QUARNEL_BASE_THREAD_ANNOTATIONS_H

#if defined(__clang__)
#define QUARNEL_TSA(x) __attribute__((x))
#else
#define QUARNEL_TSA(x)
#endif

#define QUARNEL_CAPABILITY(x) QUARNEL_TSA(capability(x))
#define QUARNEL_SCOPED_CAPABILITY QUARNEL_TSA(scoped_lockable)
#define QUARNEL_GUARDED_BY(x) QUARNEL_TSA(guarded_by(x))
#define QUARNEL_PT_GUARDED_BY(x) QUARNEL_TSA(pt_guarded_by(x))
#define QUARNEL_REQUIRES(...) QUARNEL_TSA(requires_capability(__VA_ARGS__))
#define QUARNEL_EXCLUDES(...) QUARNEL_TSA(locks_excluded(__VA_ARGS__))
#define QUARNEL_ACQUIRE(...) QUARNEL_TSA(acquire_capability(__VA_ARGS__))
#define QUARNEL_RELEASE(...) QUARNEL_TSA(release_capability(__VA_ARGS__))
#define QUARNEL_NO_THREAD_SAFETY_ANALYSIS QUARNEL_TSA(no_thread_safety_analysis)

#endif
