#!/usr/bin/env python3
"""Presses and releases X key codes through the XTEST extension, in order:
real key events of physical keys, whatever the keyboard map puts on them
(xdotool picks keys by keysym and may press Num Lock or Shift to reach one).
Usage: xkeycodes.py CODE...   (a CODE of the form +N holds key N down until
the end, -N releases it). Prints the time of each press in nanoseconds since
the epoch with --stamps."""
import ctypes
import sys
import time

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
stamps = "--stamps" in sys.argv
delay = 0.02
for arg in sys.argv[1:]:
    if arg == "--stamps":
        continue
    if arg.startswith("--delay="):
        delay = float(arg.split("=", 1)[1])
        continue
    if arg[0] in "+-":
        xtst.XTestFakeKeyEvent(display, int(arg[1:]), 1 if arg[0] == "+" else 0, 0)
        x11.XSync(display, 0)
        continue
    code = int(arg)
    if stamps:
        print(time.time_ns(), flush=True)
    xtst.XTestFakeKeyEvent(display, code, 1, 0)
    xtst.XTestFakeKeyEvent(display, code, 0, 0)
    x11.XSync(display, 0)
    time.sleep(delay)
