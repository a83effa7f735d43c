#!/usr/bin/env python3
"""The servlet container of bench/overhead/servlet.py, started without any
agent and profiled where it runs by `quarnel profile PID --options 2,10,1`:
JSP requests per second under ab while the profile runs, against the same
load with no profile, and the full collections the profile made (jstat -gc's
FGC before the attach and after the client's end). Each CONFIG is "none" or
the path of a quarnel command, optionally followed by client options after a
colon ("build/bin/quarnel:--heap-sampling 0 --collect"); the configs run
interleaved, one of each per round:

    python3 bench/profile_servlet.py [--runs N] [--seconds S] CONFIG...
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "overhead"))
import servlet  # noqa: E402  (the container's set-up is servlet.py's)

# The profile is attached, then the load runs inside it, then the client ends it.
ATTACH_SECONDS = 4
WARM_UP_REQUESTS = 20000


def full_collections(pid):
    jstat = os.path.join(servlet.java_home(), "bin", "jstat")
    lines = subprocess.run([jstat, "-gc", str(pid)], capture_output=True, text=True).stdout.split("\n")
    names, values = lines[0].split(), lines[1].split()
    return int(values[names.index("FGC")])


def load(port, seconds):
    ab = subprocess.run([servlet.AB, "-q", "-t", str(seconds), "-n", "100000000", "-c", "16",
                         "http://127.0.0.1:%d/hello.jsp" % port], capture_output=True, text=True,
                        timeout=seconds + 120)
    for line in ab.stdout.split("\n"):
        if line.startswith("Requests per second:"):
            return float(line.split()[3])
    return None


def started_container(work):
    port, shutdown_port = servlet.free_port(), servlet.free_port()
    base = os.path.join(work, "base")
    servlet.make_base(base, port, shutdown_port)
    environment = dict(os.environ, JAVA_HOME=servlet.java_home(), CATALINA_HOME=servlet.HOME,
                       CATALINA_BASE=base, CATALINA_OPTS="-Xmx1g")
    environment.pop("JAVA_OPTS", None)
    log = open(os.path.join(work, "catalina.out"), "wb")
    catalina = subprocess.Popen([servlet.HOME + "/bin/catalina.sh", "run"], cwd=work, env=environment,
                                stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    began = time.perf_counter()
    while time.perf_counter() - began < 300 and catalina.poll() is None:
        try:
            urllib.request.urlopen("http://127.0.0.1:%d/hello.jsp" % port, timeout=5).read()
            return catalina, port
        except OSError:
            time.sleep(0.05)
    return catalina, None


def run_once(config, seconds):
    """(requests/s, full collections during the profile, the client's status), or None."""
    work = tempfile.mkdtemp(prefix="quarnel-profile-servlet-")
    catalina, port = started_container(work)
    try:
        if port is None:
            return None
        pid = servlet.java_pid(catalina)
        load(port, 5)  # the JSP compiled and the JIT warm, as a service that has run a while
        before = full_collections(pid)
        client = None
        if config != "none":
            command, _, extra = config.partition(":")
            client = subprocess.Popen([command, "profile", str(pid), "--options", "2,10,1", "--duration",
                                       "%ds" % (seconds + 2 * ATTACH_SECONDS), "--out", os.path.join(work, "out")]
                                      + extra.split(), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        # Without a profile as well: the JIT has the same time to settle before the load.
        time.sleep(ATTACH_SECONDS)
        rate = load(port, seconds)
        status = 0
        if client:
            output = client.communicate(timeout=300)[0]
            status = client.returncode
            if status != 0:
                print(output.strip(), file=sys.stderr)
        return rate, full_collections(pid) - before, status
    finally:
        if catalina.poll() is None:
            os.killpg(catalina.pid, 15)
            try:
                catalina.wait(timeout=120)
            except subprocess.TimeoutExpired:
                os.killpg(catalina.pid, 9)
                catalina.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=int, default=10)
    parser.add_argument("configs", nargs="+")
    arguments = parser.parse_args()
    if not servlet.available():
        sys.exit("no tomcat10 and ab: install Debian's tomcat10 and apache2-utils")
    rates = {config: [] for config in arguments.configs}
    for run in range(arguments.runs):
        for config in arguments.configs:
            result = run_once(config, arguments.seconds)
            load_average = os.getloadavg()[0]
            if result is None:
                print("%-60s run %d: failed" % (config, run + 1), flush=True)
                continue
            rate, collections, status = result
            rates[config].append(rate or 0)
            print("%-60s run %d: %.0f requests/s, %d full collections, client status %d, load %.1f"
                  % (config, run + 1, rate or 0, collections, status, load_average), flush=True)
    for config, values in rates.items():
        if values:
            print("%-60s median %.0f requests/s (%.0f-%.0f)" % (config, statistics.median(values), min(values),
                                                                  max(values)))


if __name__ == "__main__":
    main()
