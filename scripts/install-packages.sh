#!/usr/bin/env bash
# Installs, from Debian's packages, what the build needs ("build") or what
# every test needs as well ("all", the default). Packages already there are
# left alone; apt-get runs only when one is missing (as root, or through sudo),
# and the script says first which ones it installs.
set -euo pipefail

# The agent, the front end and the examples, with the unit tests' libraries.
build=(cmake ninja-build g++ openjdk-17-jdk-headless libgtest-dev libgmock-dev libbenchmark-dev libabsl-dev
       binutils python3)
# The sanitizer and fuzzing builds; the report's checks (JUnit, the page in headless Chromium through
# WebDriver, pprof from Go); the end-to-end tests on real programs (an H2 database, a servlet container
# loaded by ab, javac on the JDK's own sources), which keep a hung JVM's native stacks with gdb; awk
# spins on the cores a busy-machine run shares; the safe-writes checks make a second user (useradd,
# setpriv) and a small full disk (mount -t tmpfs); the client's defaults run it on a terminal (script).
tests=(clang libclang-rt-14-dev junit4 python3-selenium chromium chromium-driver fonts-liberation golang-go
       libh2-java tomcat10 apache2-utils openjdk-17-source gdb mawk passwd util-linux mount bsdutils)

case "${1:-all}" in
  build) packages=("${build[@]}") ;;
  all) packages=("${build[@]}" "${tests[@]}") ;;
  *) echo "usage: $0 [build|all]" >&2; exit 2 ;;
esac

# Installed means installed: a package removed with its configuration kept
# is still known to dpkg, but its files are gone.
installed() {
  [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

missing=()
for package in "${packages[@]}"; do
  installed "$package" || missing+=("$package")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "Missing packages: ${missing[*]}; install them as root: apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing the missing packages: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
