#!/bin/sh
# Profiles an example with CPU sampling alone and checks that its page was
# written: run_example.sh JAVA LIBQUARNEL EXAMPLES_JAR REPORTS CLASS [ARGS...].
set -eu
java="$1" agent="$2" examples="$3" reports="$4"
shift 4
rm -f "$reports/report.html" # a page left from an earlier run must not pass for this one's
timeout 120 "$java" -agentpath:"$agent=0,10,1" -Dqelt.trace.out="$reports" -cp "$examples" "$@"
test -s "$reports/report.html"
