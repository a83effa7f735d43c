#!/usr/bin/env bash
# Builds the agent, its front end and the examples, then profiles the demo
# with everything on: shows the demo's summary, says where the reports are
# (the monitor-wait lines among them, in monitor-waits.txt); the last line
# is the path of the report page.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh build

cmake --preset default >/dev/null
cmake --build --preset default --target Quarnel quarnel_frontend quarnel_examples

reports="$PWD/build/demo-reports"
echo "Profiling the demo (CPU sampling, heap tracking, class hook, monitor waits)..."
scripts/run-demo.sh java "$PWD/build/lib/libQuarnel.so" build/examples/quarnel-examples.jar "$reports"
echo
echo "Reports in $reports:"
echo "  cpu.txt        CPU samples: per-method totals, per-thread call trees"
echo "  heap.txt       live objects by type"
echo "  sites/         where the objects of each type in heap.txt were allocated"
echo "  cpu.collapsed  the CPU samples as collapsed stacks, for flame-graph tools"
echo "  cpu.pb.gz      the CPU profile, for go tool pprof"
echo "  heap.pb.gz     the live heap, for go tool pprof"
echo "  monitor-waits.txt  the demo's monitor waits, each with the object waited on"
echo "Open the report in a browser:"
echo "$reports/report.html"
