#!/usr/bin/env bash
# Profiles the demo with every feature on and checks that its page was
# written: run-demo.sh JAVA LIBQUARNEL EXAMPLES_JAR REPORTS. Used by
# profile-demo.sh and by the tests of the demo's report.
set -euo pipefail
java="$1" agent="$2" examples="$3" reports="$4"
rm -f "$reports/report.html" # a page left from an earlier run must not pass for this one's
"$java" -agentpath:"$agent=7,10,1" -Dqelt.trace.out="$reports" -cp "$examples" qelt.examples.Demo
test -s "$reports/report.html"
