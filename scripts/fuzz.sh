#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a bounded time (default 60 s),
# starting from the seed corpus in tests/fuzz/corpus/<target>/. Any crash,
# hang or failed invariant fails the run; new corpus entries stay in a
# temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for target in build-fuzz/tests/fuzz_*; do
  name="$(basename "$target")"
  mkdir -p "$work/$name"
  seeds="tests/fuzz/corpus/$name"
  echo "== $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
       -artifact_prefix="$work/" "$work/$name" "$seeds" >"$work/$name.log" 2>&1; then
    echo "$name FAILED:"; tail -n 60 "$work/$name.log"; status=1
  fi
  grep -E "stat::number_of_executed_units" "$work/$name.log" | sed "s/^/$name /" || true
done
exit $status
