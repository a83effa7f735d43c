// The class of the frame that marks a cut: a trace of a stack deeper than the
// depth asked for holds its innermost frames, this frame, then the stack's
// outermost frames (stacks/deep_trace.h). The agent names frames by the
// classes announced to it, so this one is announced too, as a class of its
// own with one method, before the agent's first sample. Its ids are
// addresses of the host's own static data, which no JVM hands out as a
// method id and no tag ever reaches (tags count up from 16), so they are
// never taken for a JVM's, and nothing passes them to JVMTI: the line
// tables, GetMethodClass and the objects of ids tell them apart first.
#ifndef QUARNEL_JVMTI_CLASSES_MARKER_CLASS_H
#define QUARNEL_JVMTI_CLASSES_MARKER_CLASS_H

#include <jni.h>

#include "jvm/jvmpi.h"

// The names the agent shows: "(deep stack).frames left out()", the
// parentheses saying that no JVM class has this name.
extern const char kCutMarkerClassName[];
extern const char kCutMarkerMethodName[];

jmethodID cutMarkerMethod();
jobjectID cutMarkerClassId();

bool isCutMarker(jmethodID method);
bool isCutMarkerClass(jobjectID classId);

// CLASS_LOAD of the marker's class, when the agent wants class loads; at
// VMInit or at the start on a live JVM, before JVM_INIT_DONE.
void announceCutMarker(JNIEnv* env);

#endif
