#!/usr/bin/env bash
# The agent's overhead on the real JVM: the demo's run time without the agent
# and with everything on (7,10,1), median of several runs each, and what the
# agent saw (counted samples, live objects in heap.txt). Build first
# (scripts/profile-demo.sh or the default preset).
# Usage: bench/demo-overhead.sh [runs, default 5] [java, default java]
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
java="${2:-java}"
jar=build/examples/quarnel-examples.jar
agent="$PWD/build/lib/libQuarnel.so"
reports="$(mktemp -d)"
trap 'rm -rf "$reports"' EXIT

seconds() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    awk -v ns="$((end - start))" 'BEGIN { printf "%.3f\n", ns / 1e9 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

plain=$(for _ in $(seq "$runs"); do seconds "$java" -cp "$jar" qelt.examples.Demo; done | median)
profiled=$(for _ in $(seq "$runs"); do
    seconds "$java" -agentpath:"$agent=7,10,1" -Dqelt.trace.out="$reports" -cp "$jar" qelt.examples.Demo
done | median)
samples=$(awk -F'|' '/^CallTree\|0\|/ { n += $5 } END { print n + 0 }' "$reports/cpu.txt")
objects=$(awk '{ n += $2 } END { print n + 0 }' "$reports/heap.txt")
echo "demo, median of $runs runs: ${plain} s without the agent, ${profiled} s with 7,10,1"
echo "last run: $samples counted samples; $objects live objects in heap.txt"
