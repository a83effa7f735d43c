#!/bin/sh
# Copies two saved report folders and compares the copies with the diff
# command into a third: render_diff.sh JAVA JAR BEFORE AFTER TO
set -eu
java="$1" jar="$2" before="$3" after="$4" to="$5"
rm -rf "$to"
mkdir -p "$to"
cp -R "$before" "$to/before"
cp -R "$after" "$to/after"
page="$("$java" -jar "$jar" diff "$to/before" "$to/after" --out "$to")"
test "$page" = "$(cd "$to" && pwd)/diff.html"
test -s "$page"
echo "$page"
