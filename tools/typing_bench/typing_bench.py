#!/usr/bin/env python3
"""Typing latency of zorvterm: the time from a real X key event to the byte
arriving at the host, while the host floods the session with output.

    typing_bench.py [--build DIR] [--keys N] [--no-flood]

A private Xvfb, a loopback host of our own (a TCP peer that writes lines of
text as fast as the socket takes them, without Telnet negotiation, and stamps
every byte it receives), and `zorvterm -H 127.0.0.1 PORT`. Each key is one
XTEST press and release of a letter key (q to p on the top row), stamped just
before the press; the next key goes once the host has received the previous
one (or after 2 s, counted lost). Prints the median, 90th and 99th
percentiles and the worst latency in milliseconds.
"""
import argparse
import ctypes
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

LETTERS = "qwertyuiop"  # X key codes 24..33 (evdev numbering)
FIRST_CODE = 24


class Host:
    """Accepts one connection, floods it, and stamps each received letter."""

    def __init__(self, flood):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.flood = flood
        self.arrivals = []  # (time_ns, letter)
        self.cond = threading.Condition()
        self.connected = threading.Event()
        self.stop = False
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        self.conn, _ = self.listener.accept()
        self.conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.connected.set()
        if self.flood:
            threading.Thread(target=self.write_flood, daemon=True).start()
        while True:
            try:
                data = self.conn.recv(4096)
            except OSError:
                return
            now = time.time_ns()
            if not data:
                return
            with self.cond:
                for b in data:
                    if chr(b) in LETTERS:
                        self.arrivals.append((now, chr(b)))
                self.cond.notify_all()

    def write_flood(self):
        line = b"".join(b"\x1b[3%dm%05d flooding the session window with text \x1b[0m\r\n" % (i % 8, i)
                        for i in range(2000))
        try:
            while not self.stop:
                self.conn.sendall(line)
        except OSError:
            pass

    def wait_for(self, count, timeout):
        deadline = time.monotonic() + timeout
        with self.cond:
            while len(self.arrivals) < count:
                left = deadline - time.monotonic()
                if left <= 0:
                    return False
                self.cond.wait(left)
        return True


class Keys:
    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("cannot open the display")

    def click(self, code):
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XSync(self.display, 0)


def start_x():
    """Xvfb on a display number of its own, well away from the low numbers
    other programs pick first."""
    for number in range(150 + os.getpid() % 50, 400):
        if not os.path.exists("/tmp/.X%d-lock" % number) and not os.path.exists("/tmp/.X11-unix/X%d" % number):
            break
    xvfb = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                             "-noreset"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(200):
        if os.path.exists("/tmp/.X11-unix/X%d" % number):
            break
        time.sleep(0.05)
    os.environ["DISPLAY"] = ":%d" % number
    return xvfb


def find_window():
    for _ in range(300):
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Zorvane"],
                             capture_output=True, text=True).stdout.split()
        if out:
            return out[0]
        time.sleep(0.1)
    sys.exit("no zorvterm window")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--keys", type=int, default=1000)
    parser.add_argument("--no-flood", action="store_true")
    args = parser.parse_args()
    zorvterm = os.path.join(args.build, "bin", "zorvterm")
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            sys.exit("missing " + tool)
    if not os.access(zorvterm, os.X_OK):
        sys.exit("missing %s (build it first)" % zorvterm)

    work = tempfile.mkdtemp()
    xvfb = start_x()
    host = Host(flood=not args.no_flood)
    env = dict(os.environ, XDG_RUNTIME_DIR=work, XDG_CONFIG_HOME=work)
    os.chmod(work, 0o700)
    log = open(os.path.join(work, "log"), "w")
    term = subprocess.Popen([zorvterm, "-H", "127.0.0.1", str(host.port)], env=env, stdout=log, stderr=log)
    try:
        host.connected.wait(10)
        window = find_window()
        if window is None:
            print(open(os.path.join(work, "log")).read(), file=sys.stderr)
            sys.exit("no zorvterm window")
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        time.sleep(1.0)  # the flood is under way
        keys = Keys()
        latencies, lost = [], 0
        for i in range(args.keys):
            expected = len(host.arrivals) + 1
            start = time.time_ns()
            keys.click(FIRST_CODE + i % len(LETTERS))
            if not host.wait_for(expected, 2.0):
                lost += 1
                continue
            arrival, letter = host.arrivals[expected - 1]
            if letter != LETTERS[i % len(LETTERS)]:
                sys.exit("key %d: %r arrived, %r typed" % (i, letter, LETTERS[i % len(LETTERS)]))
            latencies.append((arrival - start) / 1e6)
            time.sleep(0.002)
    finally:
        host.stop = True
        term.terminate()
        term.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    if not latencies:
        sys.exit("no key arrived")
    latencies.sort()
    pick = lambda q: latencies[min(len(latencies) - 1, int(q * len(latencies)))]
    print("%s: %d keys, %d lost; latency ms: median %.2f, p90 %.2f, p99 %.2f, worst %.2f"
          % ("flood" if not args.no_flood else "quiet", len(latencies), lost,
             statistics.median(latencies), pick(0.90), pick(0.99), latencies[-1]))


if __name__ == "__main__":
    main()
