#!/bin/sh
# Copies a saved report folder and renders the copy with the report command:
# render_copy.sh JAVA JAR FROM TO
set -eu
java="$1" jar="$2" from="$3" to="$4"
rm -rf "$to"
mkdir -p "$(dirname "$to")"
cp -R "$from" "$to"
page="$("$java" -jar "$jar" report "$to")"
test "$page" = "$(cd "$to" && pwd)/report.html"
test -s "$page"
echo "$page"
