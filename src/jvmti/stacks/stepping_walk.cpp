/*
 * Runs the walker on the signal's own context and, after either of two failure codes, retries from
 * up to two candidate caller frames. The candidates go into a local copy of the context, so
 * retries leave the interrupted thread's registers alone. All walks share one trace buffer, so the
 * last one run is what the caller gets. Off x86-64 the first failure stands.
 */
#include "jvmti/stacks/stepping_walk.h"

#include <ucontext.h>

#include <cstring>

namespace {
bool steppable(jint count) {
    return count == kWalkUnknownJavaFrame || count == kWalkNotWalkableJava;
}

#if defined(__x86_64__)
struct TFrameRegisters {
    uintptr_t pc, sp, fp;
};

TFrameRegisters registersOf(const ucontext_t& context) {
    const greg_t* regs = context.uc_mcontext.gregs;
    return {static_cast<uintptr_t>(regs[REG_RIP]), static_cast<uintptr_t>(regs[REG_RSP]),
            static_cast<uintptr_t>(regs[REG_RBP])};
}

void setRegisters(ucontext_t* context, const TFrameRegisters& frame) {
    greg_t* regs = context->uc_mcontext.gregs;
    regs[REG_RIP] = static_cast<greg_t>(frame.pc);
    regs[REG_RSP] = static_cast<greg_t>(frame.sp);
    regs[REG_RBP] = static_cast<greg_t>(frame.fp);
}

// The address must already be checked against the stack; memcpy because sp is not checked for
// alignment.
uintptr_t wordAt(uintptr_t address) {
    uintptr_t word;
    std::memcpy(&word, reinterpret_cast<const void*>(address), sizeof word);
    return word;
}

// The caller by the frame pointer the stub pushed on entry: its saved frame
// pointer at fp, the return address above it.
bool callerByFramePointer(const TFrameRegisters& at, const TStackBounds& stack, TFrameRegisters* caller) {
    // Code may use rbp as a plain register, so it is tested before being read. With fp 0x7000, the
    // words at 0x7000 and 0x7008 are read and the caller's sp is 0x7010.
    if (at.fp < at.sp || at.fp % sizeof(uintptr_t) != 0 || !stack.holds(at.fp, 2 * sizeof(uintptr_t)))
        return false;
    *caller = {wordAt(at.fp + sizeof(uintptr_t)), at.fp + 2 * sizeof(uintptr_t), wordAt(at.fp)};
    return caller->pc != 0;
}

// The caller by the return address at the top of the stack: a stub that
// pushed nothing, or a frame not yet built.
bool callerByReturnAddress(const TFrameRegisters& at, const TStackBounds& stack, TFrameRegisters* caller) {
    if (!stack.holds(at.sp, sizeof(uintptr_t))) return false;
    *caller = {wordAt(at.sp), at.sp + sizeof(uintptr_t), at.fp};
    return caller->pc != 0;
}

jint walkFrom(TRawWalker walker, JVMPI_CallTrace* trace, jint depth, ucontext_t* context,
              const TFrameRegisters& frame) {
    setRegisters(context, frame);
    // Cleared so that a count left by an earlier walk is not taken for this one's.
    trace->num_frames = 0;
    walker(trace, depth, context);
    return trace->num_frames;
}

bool stepBack(TRawWalker walker, JVMPI_CallTrace* trace, jint depth, void* ucontext, const TStackBounds& stack) {
    ucontext_t context;
    std::memcpy(&context, ucontext, sizeof context);
    TFrameRegisters at = registersOf(context);
    TFrameRegisters byFp{}, byReturn{};
    bool haveFp = callerByFramePointer(at, stack, &byFp);
    bool haveReturn = callerByReturnAddress(at, stack, &byReturn);
    jint fpCount = haveFp ? walkFrom(walker, trace, depth, &context, byFp) : -1;
    jint returnCount = haveReturn ? walkFrom(walker, trace, depth, &context, byReturn) : -1;
    // Zero frames is no success here either.
    if (fpCount <= 0 && returnCount <= 0) {
        trace->num_frames = kWalkUnknownJavaFrame;
        return false;
    }
    // The buffer holds the second walk; the first is walked again if deeper.
    if (haveReturn && fpCount > returnCount) walkFrom(walker, trace, depth, &context, byFp);
    return true;
}
#else
bool stepBack(TRawWalker, JVMPI_CallTrace*, jint, void*, const TStackBounds&) {
    return false;
}
#endif
}  // namespace

bool walkSteppingBack(TRawWalker walker, JVMPI_CallTrace* trace, jint depth, void* ucontext,
                      const TStackBounds& stack) {
    walker(trace, depth, ucontext);
    if (!ucontext || !steppable(trace->num_frames)) return false;
    // Kept because stepBack overwrites the count.
    jint failure = trace->num_frames;
    if (stepBack(walker, trace, depth, ucontext, stack)) return true;
    trace->num_frames = failure;
    return false;
}
