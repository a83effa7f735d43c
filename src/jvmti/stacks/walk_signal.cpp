#include "jvmti/stacks/walk_signal.h"

#include <signal.h>

namespace {
// The last few real-time signals, and the first few (some taken by the C
// library), are left to others: the JDK's NIO takes SIGRTMAX - 2 for itself
// when it first interrupts a blocked thread, without looking.
constexpr int kSparedAtTop = 3;
constexpr int kSparedAtBottom = 3;

bool unhandled(int signal) {
    struct sigaction existing {};
    if (sigaction(signal, nullptr, &existing) != 0) return false;
    return !(existing.sa_flags & SA_SIGINFO) && existing.sa_handler == SIG_DFL;
}

int chooseWalkSignal() {
    for (int signal = SIGRTMAX - kSparedAtTop; signal >= SIGRTMIN + kSparedAtBottom; --signal)
        if (unhandled(signal)) return signal;
    return 0;
}
}  // namespace

int walkSignal() {
    static const int chosen = chooseWalkSignal();
    return chosen;
}
