#!/usr/bin/env bash
# Builds the agent, its front end and the examples, then profiles the demo
# with everything on and says where the reports are.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset default >/dev/null
cmake --build --preset default --target Quarnel quarnel_frontend quarnel_examples

reports="$PWD/build/demo-reports"
echo "Profiling the demo (CPU sampling, heap tracking, class hook, monitor waits)..."
java -agentpath:"$PWD/build/lib/libQuarnel.so=7,10,1" -Dqelt.trace.out="$reports" \
    -cp build/examples/quarnel-examples.jar qelt.examples.Demo
echo
echo "Reports in $reports:"
echo "  cpu.txt   CPU samples: per-method totals, per-thread call trees"
echo "  heap.txt  live objects by type"
echo "  sites/    where the objects of each type in heap.txt were allocated"
