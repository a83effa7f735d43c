#!/bin/sh
# Profiles javac compiling the JDK's own java.xml module with a snapshot a
# second, CPU sampling alone, into REPORTS, whose report.html then has the
# timeline of a real program's deep stacks:
# javac_series.sh JAVA AGENT REPORTS   (exit 77: no javac or no sources)
set -eu
java="$1" agent="$2" reports="$3"
home="$(dirname "$(dirname "$(readlink -f "$java")")")"
sources=/usr/lib/jvm/java-17-openjdk-amd64/lib/src.zip
if [ ! -x "$home/bin/javac" ] || [ ! -f "$sources" ]; then
  echo "no javac in $home or no JDK 17 sources at $sources (package openjdk-17-source)"
  exit 77
fi
rm -rf "$reports" # snapshots left from an earlier run would join this run's series
work="$reports.work"
rm -rf "$work"
mkdir -p "$work/src"
(cd "$work/src" && "$home/bin/jar" xf "$sources" java.xml)
timeout 240 "$home/bin/javac" -J-agentpath:"$agent=0,10,1" -J-Dqelt.trace.out="$reports" \
  -J-Dqelt.trace.interval=1 -nowarn -XDignore.symbol.file --module-source-path "$work/src" -m java.xml \
  -d "$work/classes"
rm -rf "$work"
test -s "$reports/report.html"
