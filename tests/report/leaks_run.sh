#!/bin/sh
# Profiles SlowLeak with heap tracking and a snapshot a second, for the leak
# view's checks: leaks_run.sh JAVA LIBQUARNEL EXAMPLES_JAR REPORTS SECONDS.
# A small young generation keeps collections frequent, as in its e2e test.
set -eu
java="$1" agent="$2" examples="$3" reports="$4" seconds="$5"
rm -rf "$reports" # snapshots left from an earlier run would join this run's series
timeout 120 "$java" -agentpath:"$agent=2,10,0" -Dqelt.trace.interval=1 -Xmx96m -Xmn8m \
  -Dqelt.trace.out="$reports" -cp "$examples" qelt.examples.SlowLeak "$seconds"
test -s "$reports/report.html"
