// The depth of allocation traces: the frames kept of each recorded object's
// trace, and so the size of each buffer of the call-frame pool.
#ifndef QUARNEL_HEAP_TRACE_DEPTH_H
#define QUARNEL_HEAP_TRACE_DEPTH_H

// Set once at start-up. 0 or less: no traces.
extern int g_SitesLevel;

#endif
