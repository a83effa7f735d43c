// Whether a stack walk is whole. AsyncGetCallTrace ends a walk where it
// cannot find a frame's caller, and says nothing of it: such a walk looks
// like a whole one of a shallower stack. A thread's outermost Java frame is
// the one the JVM called into first, and it stays while the thread runs
// that call, so a walk is taken for whole when it ends in that method: as
// learnt from the last whole walk by handshake, or, before any, as guessed
// from the thread's class (a thread started by Thread.start runs its
// class's run()V first). A method that also occurs higher up the stack
// cannot tell; such a thread's walks are all taken by handshake until a
// handshake finds it once only.
#ifndef QUARNEL_JVMTI_STACKS_OUTERMOST_FRAME_H
#define QUARNEL_JVMTI_STACKS_OUTERMOST_FRAME_H

#include "jvm/jvmpi.h"

// A walk of `count` frames (innermost first) of the thread of `env`, asked
// for `depth`: whole when it fills the depth (the stack is deeper than the
// walk reaches: its top, and its outermost frames are had another way,
// stack_bottom.h) or ends in the thread's outermost frame. On the sampler;
// guesses the frame (a JNI call) when nothing is known.
bool walkIsWhole(JNIEnv* env, const JVMPI_CallFrame* frames, jint count, jint depth);

// Notes the outermost frame of a whole walk of the thread (a handshake's).
void learnOutermostFrame(JNIEnv* env, const JVMPI_CallFrame* frames, jint count, jint depth);

#endif
