#!/usr/bin/env python3
"""A servlet container (Debian's tomcat10) under the agent: seconds to start
(until its port answers), JSP requests per second under a bounded load from
ab on 127.0.0.1, and peak resident memory. Used by overhead.py; runs alone too:

    python3 bench/overhead/servlet.py [--runs N] [--requests N] CONFIG...

where CONFIG is "none" or agent options such as 2,10,1, optionally followed by
JVM flags after a colon ("2,10,1:-Dqelt.trace.heapSampling=512k"), and
another build's library after an at sign ("2,10,1@build-before/lib/libQuarnel.so",
its front-end jar beside it), or "floor=<options>" for the JVM's own cost of
heap tracking alone (build/bench/libquarnel_floor_agent.so,
"floor=tag,stack,free,envs=4")."""

import argparse
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

HOME = "/usr/share/tomcat10"
CONF = "/etc/tomcat10"
AB = "/usr/bin/ab"
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LIB = os.path.join(ROOT, "build", "lib", "libQuarnel.so")
FLOOR = os.path.join(ROOT, "build", "bench", "libquarnel_floor_agent.so")
JSP = ('<%@ page contentType="text/plain" %>'
       '<% StringBuilder text = new StringBuilder(); for (int i = 0; i < 100; i++) text.append(i); %>'
       'hello <%= text.length() %>\n')


def available():
    return all(os.path.exists(p) for p in (HOME + "/bin/catalina.sh", CONF + "/server.xml", AB))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def make_base(base, port, shutdown_port):
    shutil.copytree(CONF, os.path.join(base, "conf"), symlinks=False)
    server = os.path.join(base, "conf", "server.xml")
    with open(server) as f:
        xml = f.read()
    xml = xml.replace('<Connector port="8080" protocol="HTTP/1.1"',
                      '<Connector port="%d" address="127.0.0.1" protocol="HTTP/1.1"' % port)
    xml = xml.replace('<Server port="-1"', '<Server port="%d"' % shutdown_port)
    with open(server, "w") as f:
        f.write(xml)
    for folder in ("logs", "temp", "work", "webapps/ROOT"):
        os.makedirs(os.path.join(base, folder), exist_ok=True)
    with open(os.path.join(base, "webapps", "ROOT", "hello.jsp"), "w") as f:
        f.write(JSP)


def java_home():
    javac = shutil.which("javac")
    return os.path.dirname(os.path.dirname(os.path.realpath(javac)))


def agent_flags(config, out):
    if config == "none":
        return []
    if config.startswith("floor="):
        return ["-agentpath:%s=%s" % (FLOOR, config[len("floor="):])]
    options, _, extra = config.partition(":")
    options, _, lib = options.partition("@")
    flags = ["-agentpath:%s=%s" % (os.path.abspath(lib) if lib else LIB, options), "-Dqelt.trace.out=" + out]
    return flags + (extra.split() if extra else [])


def peak_rss_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def java_pid(catalina):
    """The JVM catalina.sh runs (exec'd, or its child)."""
    for _ in range(100):
        try:
            with open("/proc/%d/cmdline" % catalina.pid, "rb") as f:
                if b"java" in f.read().split(b"\0")[0]:
                    return catalina.pid
        except OSError:
            return None
        children = subprocess.run(["pgrep", "-P", str(catalina.pid)], capture_output=True, text=True).stdout.split()
        for child in children:
            with open("/proc/%s/cmdline" % child, "rb") as f:
                if b"java" in f.read().split(b"\0")[0]:
                    return int(child)
        time.sleep(0.05)
    return None


def run_once(config, requests, concurrency=16, start_timeout=300, load_timeout=600):
    """Returns (start seconds, requests/s, complete requests, peak RSS MB), or None on failure."""
    work = tempfile.mkdtemp(prefix="quarnel-servlet-")
    try:
        port, shutdown_port = free_port(), free_port()
        base = os.path.join(work, "base")
        make_base(base, port, shutdown_port)
        environment = dict(os.environ, JAVA_HOME=java_home(), CATALINA_HOME=HOME, CATALINA_BASE=base,
                           CATALINA_OPTS=" ".join(["-Xmx1g"] + agent_flags(config, os.path.join(work, "reports"))))
        environment.pop("JAVA_OPTS", None)
        with open(os.path.join(work, "catalina.out"), "wb") as log:
            began = time.perf_counter()
            catalina = subprocess.Popen([HOME + "/bin/catalina.sh", "run"], cwd=work, env=environment,
                                        stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
            try:
                started = None
                while time.perf_counter() - began < start_timeout and catalina.poll() is None:
                    try:
                        urllib.request.urlopen("http://127.0.0.1:%d/hello.jsp" % port, timeout=5).read()
                        started = time.perf_counter() - began
                        break
                    except OSError:
                        time.sleep(0.05)
                if started is None:
                    return None
                pid = java_pid(catalina)
                ab = subprocess.run([AB, "-q", "-n", str(requests), "-c", str(concurrency),
                                     "http://127.0.0.1:%d/hello.jsp" % port],
                                    capture_output=True, text=True, timeout=load_timeout)
                rate = re.search(r"Requests per second:\s+([\d.]+)", ab.stdout)
                complete = re.search(r"Complete requests:\s+(\d+)", ab.stdout)
                rss = peak_rss_kb(pid) / 1024 if pid else 0
                if not rate or not complete:
                    return None
                return started, float(rate.group(1)), int(complete.group(1)), rss
            finally:
                if catalina.poll() is None:
                    os.killpg(catalina.pid, signal.SIGTERM)
                    try:
                        catalina.wait(timeout=120)
                    except subprocess.TimeoutExpired:
                        os.killpg(catalina.pid, signal.SIGKILL)
                        catalina.wait()
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--requests", type=int, default=20000)
    parser.add_argument("configs", nargs="+")
    arguments = parser.parse_args()
    if not available():
        sys.exit("no tomcat10 and ab: install Debian's tomcat10 and apache2-utils")
    for run in range(arguments.runs):
        for config in arguments.configs:
            result = run_once(config, arguments.requests)
            if result is None:
                print("%-40s run %d: failed" % (config, run + 1), flush=True)
            else:
                print("%-40s run %d: start %.1f s, %.0f requests/s (%d complete), peak RSS %.0f MB"
                      % ((config, run + 1) + result), flush=True)


if __name__ == "__main__":
    main()
