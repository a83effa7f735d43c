#!/usr/bin/env bash
# Every suite, as CI runs them: the normal build with its unit, scenario and
# end-to-end tests; all unit and scenario tests again under AddressSanitizer
# with UndefinedBehaviorSanitizer, and under ThreadSanitizer; the agent built
# with clang's lock analysis as errors; and each fuzz target for a bounded
# time (QUARNEL_FUZZ_SECONDS, default 60).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh all

step() { printf '\n=== %s\n' "$*"; }

step "build and tests"
cmake --workflow --preset default
step "AddressSanitizer + UndefinedBehaviorSanitizer"
cmake --workflow --preset asan
step "ThreadSanitizer"
cmake --workflow --preset tsan
step "lock analysis"
cmake --workflow --preset thread-safety
step "fuzzing"
scripts/fuzz.sh "${QUARNEL_FUZZ_SECONDS:-60}"
step "all suites passed"
