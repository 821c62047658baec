#!/usr/bin/env python3
"""Plays a window manager's announcement on $DISPLAY, as managers that follow
the desktop conventions make it: a check window whose _NET_SUPPORTING_WM_CHECK
names itself, named by the root window too. Prints "ready" and lives until its
standard input closes; its window goes with it, the root's property stays (as
after a manager that died)."""
import ctypes
import sys

XA_WINDOW = 33
PROP_MODE_REPLACE = 0

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                              ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
x.XFlush.argtypes = [ctypes.c_void_p]

display = x.XOpenDisplay(None)
if not display:
    sys.exit("fake_window_manager: cannot open the display")
root = x.XDefaultRootWindow(display)
check = x.XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0)
atom = x.XInternAtom(display, b"_NET_SUPPORTING_WM_CHECK", 0)
value = ctypes.c_ulong(check)
for window in (check, root):
    x.XChangeProperty(display, window, atom, XA_WINDOW, 32, PROP_MODE_REPLACE, ctypes.byref(value), 1)
x.XFlush(display)
print("ready", flush=True)
sys.stdin.read()
