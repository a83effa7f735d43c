#!/usr/bin/env bash
# Profiles the demo with every feature on and checks that its page was
# written: run-demo.sh JAVA LIBQUARNEL EXAMPLES_JAR REPORTS. The agent's
# monitor-wait lines (each wait, and the object waited on) go into
# REPORTS/monitor-waits.txt; the demo's own lines, its summary, are shown.
# Used by profile-demo.sh and by the tests of the demo's report.
set -euo pipefail
java="$1" agent="$2" examples="$3" reports="$4"
rm -f "$reports/report.html" # a page left from an earlier run must not pass for this one's
mkdir -p "$reports"
"$java" -agentpath:"$agent=7,10,1" -Dqelt.trace.out="$reports" -cp "$examples" qelt.examples.Demo |
  awk -v waits="$reports/monitor-waits.txt" '
    /^(wait thread|waited thread|type): / || /^JVMPI_EVENT_OBJECT_DUMP$/ { print > waits; next }
    { print; fflush() }'
test -s "$reports/report.html"
