#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

"""Soak of the built program: random user actions through xdotool on the X server in DISPLAY.

Drives the real program with keys in every field, Tab, pastes of random text, scroll-bar clicks,
wheel turns and drags, the clipboard commands from the menu and the shortcuts, and the About
window opened and closed in each of its three ways. After every batch it checks that the process
is alive, that its event loop answers a _NET_WM_PING, and that a paste followed by a copy comes
back through the clipboard; then it samples the resident memory. At the end it closes the program
and expects exit status 0.

Run it through tests/soak/soak.sh, which gives it an X server of its own.
"""

import argparse
import collections
import ctypes
import os
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

MAIN_TITLE = r"^ Pavonne:  Version 1\.0$"
ABOUT_TITLE = r"^  About Pavonne$"
# From /proc/PID/status: the resident memory, and its anonymous, file and shared parts.
MEMORY_FIELDS = ("VmRSS", "RssAnon", "RssFile", "RssShmem")

# The client area is fixed at 459 x 156 pixels; everything below is in its pixels, measured from
# its top-left corner, which sits under the menu bar.
CLIENT_HEIGHT = 156
SCROLL_BARS = {"red": (72, 16, 209, 17), "green": (72, 56, 209, 17), "blue": (72, 96, 209, 17)}
FIELDS = {
    "red": (8, 16, 57, 19),
    "green": (8, 56, 57, 19),
    "blue": (8, 96, 57, 19),
    "hex": (72, 128, 50, 19),
}
SWATCH = (296, 17, 153, 95)
# Places that take no input: labels, the message box, the bare window.
INERT = [
    (72, 1, 73, 13),
    (72, 40, 73, 15),
    (72, 80, 73, 15),
    (8, 130, 55, 13),
    (136, 130, 46, 13),
    (192, 128, 257, 19),
    (284, 20, 10, 80),
    (2, 138, 4, 14),
]
# Both ends of a scroll bar hold an arrow button about this wide.
ARROW = 14
# Where the About window puts its OK button, from its own top-left corner.
ABOUT_OK = (150, 108)

DIGITS = list("0123456789")
HEX_LETTERS = list("abcdefABCDEF")
OTHER_LETTERS = list("ghijklmnopqrstuvwxyzGHIJKLMNOPQRSTUVWXYZ")
PUNCTUATION = (
    "period comma minus plus underscore exclam at numbersign dollar percent asciicircum ampersand "
    "asterisk parenleft parenright bracketleft bracketright braceleft braceright slash backslash "
    "bar semicolon colon apostrophe quotedbl less greater question equal grave asciitilde"
).split()
MOVES = ["Left", "Right", "Home", "End", "Up", "Down", "Prior", "Next"]
SELECTS = ["shift+Left", "shift+Right", "shift+Home", "shift+End", "ctrl+shift+Left",
           "ctrl+shift+Right", "ctrl+a"]
EDITS = ["ctrl+z", "ctrl+y", "ctrl+shift+z", "ctrl+Left", "ctrl+Right", "ctrl+BackSpace",
         "ctrl+Delete", "Escape", "Return", "KP_Enter", "Insert"]
# Keysyms outside the keyboard map: xdotool binds each to a spare key code for the moment, so the
# program sees a keyboard map change as well as the character.
FOREIGN_KEYS = ["eacute", "udiaeresis", "ssharp", "U00E9", "U0301", "U200F", "U202E", "U1F600",
                "U1F44D", "UFEFF", "U4E2D"]

EMOJI = ["\U0001F600", "\U0001F44D\U0001F3FD", "\U0001F468\u200D\U0001F469\u200D\U0001F467",
         "\U0001F1EB\U0001F1F7", "\u2764\uFE0F", "\U0001F3F3\uFE0F\u200D\U0001F308"]
ODD_CHARS = ["\u0301", "\u0308", "\u200F", "\u200E", "\u202E", "\u202C", "\uFEFF", "\u00A0",
             "\u2028", "\u0085", "\u4E2D", "\u00E9", "\uFFFD", "\U00010348"]
CONTROLS = [chr(c) for c in range(0, 32)] + ["\x7f"]
MARKUP = ["<b>FF0000</b>", "<img src=\"x\" onerror=\"alert(1)\">", "&lt;b&gt;", "<i>",
          "<font color=red>00FF00</font>", "<script>alert(1)</script>", "<br/>", "&#x41;",
          "<a href='#'>0A0B0C</a>", "]]><![CDATA["]
# Eight bytes that open a PNG file; a clipboard that offers only an image never reads further.
PNG_BYTES = b"\x89PNG\r\n\x1a\n" + bytes(range(64))


class Failure(Exception):
    pass


class XClient:
    """The few requests the soak sends itself: the close box and _NET_WM_PING, as a window
    manager would send them; Xvfb runs none."""

    CLIENT_MESSAGE = 33
    STRUCTURE_NOTIFY_MASK = 1 << 17

    class _ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class _Event(ctypes.Union):
        pass

    _Event._fields_ = [("type", ctypes.c_int), ("xclient", _ClientMessage),
                       ("pad", ctypes.c_long * 24)]

    def __init__(self):
        x = ctypes.cdll.LoadLibrary("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.c_void_p]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x.XSetErrorHandler.restype = ctypes.c_void_p
        self._x = x
        # Xlib's default handler ends the process; a ping or close sent to a window that has
        # just gone is no reason to, and the checks then say what happened to the program.
        self._onError = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(
            lambda display, error: 0)
        x.XSetErrorHandler.argtypes = [type(self._onError)]
        x.XSetErrorHandler(self._onError)
        self._display = x.XOpenDisplay(None)
        if not self._display:
            raise Failure("cannot open display %r" % os.environ.get("DISPLAY"))
        self._root = x.XDefaultRootWindow(self._display)
        self._protocols = self._atom("WM_PROTOCOLS")
        self._delete = self._atom("WM_DELETE_WINDOW")
        self._ping = self._atom("_NET_WM_PING")
        self._stamp = 1
        # The program answers a ping by sending it back to the root window.
        x.XSelectInput(self._display, self._root, self.STRUCTURE_NOTIFY_MASK)

    def _atom(self, name):
        return self._x.XInternAtom(self._display, name.encode(), 0)

    def _send(self, window, protocol, stamp=0):
        event = self._Event()
        event.xclient.type = self.CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = self._protocols
        event.xclient.format = 32
        event.xclient.data[0] = protocol
        event.xclient.data[1] = stamp
        event.xclient.data[2] = window
        self._x.XSendEvent(self._display, window, 0, 0, ctypes.byref(event))
        self._x.XFlush(self._display)

    def close(self, window):
        self._send(window, self._delete)

    def ping(self, window, timeout):
        """Seconds until the program's event loop answered, or None after timeout."""
        self._stamp += 1
        stamp = self._stamp
        started = time.monotonic()
        self._send(window, self._ping, stamp)
        event = self._Event()
        while True:
            while self._x.XPending(self._display):
                self._x.XNextEvent(self._display, ctypes.byref(event))
                if (event.type == self.CLIENT_MESSAGE and event.xclient.data[0] == self._ping
                        and event.xclient.data[1] == stamp):
                    return time.monotonic() - started
            left = timeout - (time.monotonic() - started)
            if left <= 0:
                return None
            select.select([self._x.XConnectionNumber(self._display)], [], [], min(left, 0.05))


def run(command, timeout=30, check=True):
    # Through files, not pipes: xclip leaves a child behind that holds the clipboard, and it
    # would keep a pipe open long after the command has returned.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        status = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                timeout=timeout).returncode
        out.seek(0)
        err.seek(0)
        result = subprocess.CompletedProcess(command, status, out.read(), err.read())
    if check and result.returncode != 0:
        raise Failure("%s failed (%d): %s" % (command[0], result.returncode,
                                              result.stderr.decode(errors="replace").strip()))
    return result


def visibleWindows(title):
    result = run(["xdotool", "search", "--onlyvisible", "--name", title], check=False)
    return [int(w) for w in result.stdout.split()]


def classWindows():
    result = run(["xdotool", "search", "--onlyvisible", "--class", "pavonne"], check=False)
    return [int(w) for w in result.stdout.split()]


def geometry(window):
    text = run(["xwininfo", "-id", str(window)]).stdout.decode()
    value = lambda label: int(re.search(label + r":\s+(-?\d+)", text).group(1))
    return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
            value("Height"))


def waitFor(predicate, timeout, step=0.02):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(step)


class Layout:
    """Screen points of the main window's controls, and of the menus once measured."""

    def __init__(self, window):
        x, y, width, height = geometry(window)
        self.menuBarHeight = height - CLIENT_HEIGHT
        self.left, self.top = x, y + self.menuBarHeight
        self.windowTop = y
        self.menus = {}  # menu name -> (title point, [item points])
        self.aboutOk = None

    def point(self, rect, fx, fy):
        left, top, width, height = rect
        return (self.left + left + min(int(fx * width), width - 1),
                self.top + top + min(int(fy * height), height - 1))

    def scrollPoint(self, channel, offset, fy=0.5):
        left, top, width, height = SCROLL_BARS[channel]
        return (self.left + left + offset, self.top + top + min(int(fy * height), height - 1))


class ClipboardTexts:
    """Random clipboard contents, each written once to a file for xclip to offer."""

    def __init__(self, rng, folder):
        self.rng = rng
        self.folder = folder
        self.count = 0
        self.kinds = collections.Counter()
        self.written = []
        self.longTexts = [self._writeLong(size) for size in (1000, 10_000, 100_000, 1_000_000)]
        self.pngPath = self._write(PNG_BYTES, keep=True)

    def _write(self, data, keep=False):
        self.count += 1
        path = os.path.join(self.folder, "clip%d" % self.count)
        with open(path, "wb") as file:
            file.write(data)
        if not keep:
            self.written.append(path)
        return path

    def discard(self):
        """Removes the batch's files; xclip has read each one whole before it returned."""
        for path in self.written:
            os.remove(path)
        self.written = []

    def _writeLong(self, size):
        rng = self.rng
        alphabet = list("0123456789ABCDEFabcdef ghijk\t") + EMOJI + ODD_CHARS + MARKUP[:2]
        text = "".join(rng.choices(alphabet, k=size // 2))
        return self._write(text.encode()[:size], keep=True)

    def _hex(self, low, high):
        return "".join(self.rng.choice("0123456789abcdefABCDEF")
                       for _ in range(self.rng.randint(low, high)))

    def _splice(self, text, pieces):
        rng = self.rng
        for piece in pieces:
            at = rng.randint(0, len(text))
            text = text[:at] + piece + text[at:]
        return text

    KINDS = {"hex": 28, "blanks": 8, "ascii": 10, "number": 5, "unicode": 10, "limit": 6,
             "controls": 8, "markup": 6, "long": 3, "empty": 4, "badutf8": 2, "image": 3,
             "ownerexits": 2}
    XCLIP = ["xclip", "-selection", "clipboard"]

    def pick(self):
        """An xclip command line that puts one random content on the clipboard."""
        kind = self.rng.choices(list(self.KINDS), weights=list(self.KINDS.values()))[0]
        return self.command(kind)

    def text(self, data):
        return self.XCLIP + ["-i", self._write(data.encode("utf-8", errors="surrogatepass"))]

    def tour(self):
        """Every kind of content, every long text, and every odd character once."""
        commands = [self.command(kind) for kind in self.KINDS]
        commands += [self.XCLIP + ["-i", path] for path in self.longTexts]
        commands += [self.text("0" + char) for char in EMOJI + ODD_CHARS + CONTROLS]
        commands += [self.text(markup) for markup in MARKUP]
        return commands

    def command(self, kind):
        rng = self.rng
        self.kinds[kind] += 1
        xclip = self.XCLIP
        if kind == "hex":
            data = self._hex(0, 8)
        elif kind == "blanks":
            data = self._splice(self._hex(0, 6), [" "] * rng.randint(1, 3))
        elif kind == "ascii":
            data = "".join(chr(rng.randint(32, 126)) for _ in range(rng.randint(1, 20)))
        elif kind == "number":
            data = rng.choice(["255", "-5", "1e2", "3.5", "+7", "0x1F", "1,5", "  12  ", "9" * 40])
        elif kind == "unicode":
            data = self._splice(self._hex(0, 6), rng.choices(EMOJI + ODD_CHARS,
                                                             k=rng.randint(1, 4)))
        elif kind == "limit":
            # A character of two or more units where the field's sixth character falls.
            data = self._hex(4, 5) + rng.choice(EMOJI + ["e\u0301", "\U00010348"]) + self._hex(0, 3)
        elif kind == "controls":
            data = self._splice(self._hex(0, 6), rng.choices(CONTROLS, k=rng.randint(1, 4)))
        elif kind == "markup":
            data = rng.choice(MARKUP)
        elif kind == "long":
            return xclip + ["-i", rng.choice(self.longTexts)]
        elif kind == "empty":
            data = ""
        elif kind == "badutf8":
            return xclip + ["-i", self._write(rng.choice([b"\xff\xfeAB", b"AB\xc3", b"\xed\xa0\x80",
                                                          b"\xc0\xaf12"]))]
        elif kind == "image":
            return xclip + ["-t", "image/png", "-i", self.pngPath]
        else:  # the owner serves one request and goes, before the text is fetched
            return xclip + ["-loops", "1", "-i", self._write(self._hex(1, 6).encode())]
        return self.text(data)


class Batch:
    """One batch of actions: xdotool command lines, split where the soak itself must act."""

    def __init__(self):
        self.segments = [[]]
        self.actions = 0

    def add(self, *words):
        self.segments[-1].extend(str(word) for word in words)

    def sync(self):
        """Waits until the program has handled everything sent so far.

        A menu or a modal window takes the keyboard while it is open: a key sent before the
        program has opened or closed it would reach the wrong window, and a stray key in the
        menu bar could open File and end the program. So every such step waits for the one
        before it, and the keys before it, to be done.
        """
        if not self.segments[-1] and len(self.segments) > 1 and self.segments[-2] == "sync":
            return
        self.segments.append("sync")
        self.segments.append([])

    def closeAbout(self):
        self.segments.append("close-about")
        self.segments.append([])


class ActionGenerator:
    # The ways to a clipboard command: its shortcut, the Edit menu by keys or by mouse, and the
    # focused field's own key (Shift+Insert, Shift+Delete, Ctrl+Insert), which bypasses the
    # window's commands.
    ROUTES = ["shortcut", "menu keys", "menu mouse", "field's own"]

    def __init__(self, rng, layout, clipboard, slow, only=None, without=None):
        self.rng = rng
        self.layout = layout
        self.clipboard = clipboard
        self.slow = slow
        self.kinds = collections.Counter()
        choices = [
            ("key", 46, self.key),
            ("field click", 5, self.fieldClick),
            ("field drag", 2, self.fieldDrag),
            ("arrow click", 5, self.arrowClick),
            ("arrow hold", 0.1, self.arrowHold),
            ("trough click", 5, self.troughClick),
            ("wheel", 2, self.wheel),
            ("scroll drag", 5, self.scrollDrag),
            ("paste", 5, self.paste),
            ("copy or cut", 4, self.copyOrCut),
            ("menu browse", 1, self.browseMenu),
            ("about", 1, self.about),
            ("inert click", 2, self.inertClick),
            ("context menu", 0.5, self.contextMenu),
            ("primary paste", 0.5, self.primaryPaste),
            ("foreign key", 0.3, self.foreignKey),
        ]
        unknown = (set(only or []) | set(without or [])) - {c[0] for c in choices}
        if unknown:
            raise Failure("no such action: %s" % ", ".join(sorted(unknown)))
        choices = [c for c in choices
                   if (not only or c[0] in only) and (not without or c[0] not in without)]
        self.names = [c[0] for c in choices]
        self.weights = [c[1] for c in choices]
        self.makers = [c[2] for c in choices]

    def sleep(self, seconds, batch):
        batch.add("sleep", "%.3f" % (seconds * self.slow))

    def click(self, batch, point, button=1, repeat=1):
        # Press and release rather than xdotool's click, which waits 100 ms after each.
        batch.add("mousemove", point[0], point[1], *(["mousedown", button, "mouseup", button]
                                                      * repeat))

    def keys(self, batch, *names):
        if names:
            batch.add("key", "--delay", 0, *names)

    def batch(self, size):
        batch = Batch()
        while batch.actions < size:
            index = self.rng.choices(range(len(self.makers)), weights=self.weights)[0]
            self.kinds[self.names[index]] += 1
            self.makers[index](batch)
            batch.actions += 1
        return batch

    def tour(self):
        """A fixed round of everything once, for the warm-up: whatever the program loads or
        grows to the first time (a fallback font for a rare character, a field's undo history
        at its longest, the menus, About) is then in place before the memory must stay flat."""
        batch = Batch()
        fields = [self.layout.point(FIELDS[name], 0.5, 0.5) for name in FIELDS]

        def step():
            batch.actions += 1
            self.kinds["tour"] += 1

        for number, command in enumerate(self.clipboard.tour()):
            everyRoute = number < len(ClipboardTexts.KINDS) + len(self.clipboard.longTexts)
            for how in self.ROUTES[:3] if everyRoute else self.ROUTES[:1]:
                self.pasteWith(batch, command, how)
                step()
            for point in fields if everyRoute else fields[-1:]:
                self.click(batch, point)
                self.pasteWith(batch, command, "field's own")
                step()
        for point in fields:
            for key in FOREIGN_KEYS:
                self.click(batch, point)
                self.keys(batch, key)
                step()
            for down in range(1, 9):
                batch.sync()
                self.click(batch, point, button=3)
                batch.sync()
                self.keys(batch, *(["Down"] * down), "Return")
                self.leaveMenus(batch)
                step()
        if "about" in self.names:
            for way in ["space", "ok", "close box"]:
                self.about(batch, way)
                step()
        for maker in self.makers:
            for _ in range(3):
                maker(batch)
                step()
        return batch

    # Keys go to whichever control has the focus: a field, or a scroll bar after a click on it.
    def key(self, batch):
        rng = self.rng
        group = rng.choices(
            [DIGITS, HEX_LETTERS, OTHER_LETTERS, ["space"], PUNCTUATION, ["BackSpace"],
             ["Delete"], MOVES, SELECTS, ["Tab"], ["shift+Tab"], EDITS],
            weights=[28, 12, 6, 8, 7, 8, 5, 8, 6, 5, 3, 4])[0]
        self.keys(batch, rng.choice(group))

    def foreignKey(self, batch):
        self.keys(batch, self.rng.choice(FOREIGN_KEYS))

    def fieldPoint(self):
        return self.layout.point(FIELDS[self.rng.choice(list(FIELDS))], self.rng.random(),
                                 self.rng.uniform(0.2, 0.8))

    def fieldClick(self, batch):
        self.click(batch, self.fieldPoint(), repeat=self.rng.choices([1, 2, 3],
                                                                      weights=[8, 2, 1])[0])

    def fieldDrag(self, batch):
        rng = self.rng
        rect = FIELDS[rng.choice(list(FIELDS))]
        start = self.layout.point(rect, rng.random(), 0.5)
        batch.add("mousemove", *start, "mousedown", 1)
        for _ in range(rng.randint(1, 5)):
            batch.add("mousemove", *self.layout.point(rect, rng.uniform(-0.3, 1.3), 0.5))
            self.sleep(0.004, batch)
        batch.add("mouseup", 1)

    def arrowPoint(self):
        channel = self.rng.choice(list(SCROLL_BARS))
        width = SCROLL_BARS[channel][2]
        offset = self.rng.randint(2, ARROW - 4)
        return self.layout.scrollPoint(channel, offset if self.rng.random() < 0.5
                                       else width - 1 - offset)

    def arrowClick(self, batch):
        self.click(batch, self.arrowPoint(), repeat=self.rng.choices([1, 2, 3],
                                                                      weights=[6, 2, 1])[0])

    def arrowHold(self, batch):
        batch.add("mousemove", *self.arrowPoint(), "mousedown", 1)
        # Long enough, now and then, for the bar's own repeat to start.
        self.sleep(self.rng.uniform(0.3, 0.9), batch)
        batch.add("mouseup", 1)

    def troughPoint(self, channel):
        width = SCROLL_BARS[channel][2]
        return self.layout.scrollPoint(channel, self.rng.randint(ARROW + 1, width - ARROW - 2),
                                       self.rng.random())

    def troughClick(self, batch):
        self.click(batch, self.troughPoint(self.rng.choice(list(SCROLL_BARS))))

    def wheel(self, batch):
        channel = self.rng.choice(list(SCROLL_BARS))
        self.click(batch, self.troughPoint(channel), button=self.rng.choice([4, 5]),
                   repeat=self.rng.randint(1, 5))

    def scrollDrag(self, batch):
        # A middle press moves the handle under the pointer and holds it there, so every drag
        # really drags; a left drag then starts on the handle the middle click has just placed.
        rng = self.rng
        channel = rng.choice(list(SCROLL_BARS))
        left, top, width, height = SCROLL_BARS[channel]
        start = self.troughPoint(channel)
        button = rng.choice([1, 2])
        if button == 1:
            self.click(batch, start, button=2)
        batch.add("mousemove", *start, "mousedown", button)
        for _ in range(rng.randint(2, 12)):
            x = self.layout.left + left + rng.randint(-30, width + 30)
            y = self.layout.top + top + rng.choice([rng.randint(0, height - 1),
                                                    rng.randint(-25, height + 25)])
            batch.add("mousemove", x, y)
            self.sleep(0.004, batch)
        batch.add("mouseup", button)

    def paste(self, batch):
        self.pasteWith(batch, self.clipboard.pick(),
                       self.rng.choices(self.ROUTES, weights=[5, 3, 1, 1])[0])

    def pasteWith(self, batch, command, how):
        batch.add("exec", "--sync", "--args", len(command), *command)
        if how == "shortcut":
            self.keys(batch, "ctrl+v")
        elif how == "menu keys":
            self.menuKeys(batch, "p")
        elif how == "menu mouse":
            self.menuItem(batch, "edit", 2)
        else:
            self.keys(batch, "shift+Insert")

    def copyOrCut(self, batch):
        rng = self.rng
        item = rng.choice([0, 1])  # Cut, Copy
        how = rng.choices(self.ROUTES, weights=[5, 3, 1, 1])[0]
        if how == "shortcut":
            self.keys(batch, ["ctrl+x", "ctrl+c"][item])
        elif how == "menu keys":
            self.menuKeys(batch, ["t", "c"][item])
        elif how == "menu mouse":
            self.menuItem(batch, "edit", item)
        else:
            self.keys(batch, ["shift+Delete", "ctrl+Insert"][item])

    def menuKeys(self, batch, *keys):
        """The Edit menu by its access keys, each step once the one before has been handled."""
        batch.sync()
        self.keys(batch, "alt+e")
        batch.sync()
        self.keys(batch, *keys)
        batch.sync()

    def menuItem(self, batch, menu, item):
        title, items = self.layout.menus[menu]
        batch.sync()
        self.click(batch, title)
        batch.sync()
        self.click(batch, items[item])
        batch.sync()

    def leaveMenus(self, batch):
        # The first Escape shuts the menu and leaves its title lit in the menu bar; the second,
        # once the first is done, leaves the menu bar.
        batch.sync()
        self.keys(batch, "Escape")
        batch.sync()
        self.keys(batch, "Escape")
        batch.sync()

    def browseMenu(self, batch):
        # The File menu stays shut: it holds nothing but Exit.
        rng = self.rng
        batch.sync()
        if rng.random() < 0.7:
            self.keys(batch, rng.choice(["alt+e", "alt+h"]))
            batch.sync()
            self.keys(batch, *rng.choices(["Down", "Up"], k=rng.randint(0, 4)))
        else:
            title, _ = self.layout.menus[rng.choice(["edit", "help"])]
            self.click(batch, title)
        self.leaveMenus(batch)

    def about(self, batch, way=None):
        rng = self.rng
        batch.sync()
        self.keys(batch, "alt+h")
        batch.sync()
        self.keys(batch, "a")
        batch.sync()
        # The About window is modal: what the user does to the main window meanwhile goes nowhere.
        for _ in range(rng.choices([0, 1, 2], weights=[4, 2, 1])[0]):
            if rng.random() < 0.6:
                self.keys(batch, rng.choice(DIGITS + OTHER_LETTERS + ["Escape", "Return", "Tab",
                                                                      "ctrl+v", "alt+e"]))
            else:
                self.click(batch, self.layout.point(FIELDS[rng.choice(["red", "green", "blue"])],
                                                    0.5, 0.5))
            batch.sync()
        way = way or rng.choice(["space", "ok", "close box"])
        self.kinds["about closed by " + way] += 1
        if way == "space":
            self.keys(batch, "space")
        elif way == "ok":
            self.click(batch, self.layout.aboutOk)
        else:
            batch.closeAbout()
        batch.sync()
        # Nothing gives the focus back on a server without a window manager; the user clicks.
        self.click(batch, self.layout.point(SWATCH, rng.random(), rng.random()))
        batch.sync()

    def inertClick(self, batch):
        rng = self.rng
        rect = rng.choice(INERT + [SWATCH])
        self.click(batch, self.layout.point(rect, rng.random(), rng.random()),
                   repeat=rng.choice([1, 1, 2]))

    def contextMenu(self, batch):
        # The fields' own menu: Undo, Redo, Cut, Copy, Paste, Delete, Select All.
        rng = self.rng
        batch.sync()
        self.click(batch, self.fieldPoint(), button=3)
        batch.sync()
        if rng.random() < 0.5:
            self.keys(batch, *(["Down"] * rng.randint(1, 8)), "Return")
        self.leaveMenus(batch)

    def primaryPaste(self, batch):
        self.click(batch, self.fieldPoint(), button=2)


class Soak:
    def __init__(self, options):
        self.options = options
        self.slow = options.slow
        self.rng = random.Random(options.seed)
        self.x = XClient()
        self.work = tempfile.mkdtemp(prefix="pavonne-soak-")
        self.program = None
        self.samples = []  # (actions done, (VmRSS, RssAnon, RssFile, RssShmem) in KiB)
        self.pings = []
        self.recoveries = collections.Counter()
        self.actionTime = 0.0
        self.checkTime = 0.0

    # The program and its windows.
    def start(self):
        self.log = open(self.options.log or os.path.join(self.work, "program.log"), "wb")
        self.program = subprocess.Popen([self.options.program], stdout=self.log,
                                        stderr=subprocess.STDOUT)
        windows = waitFor(lambda: visibleWindows(MAIN_TITLE), 20 * self.slow)
        if not windows:
            raise Failure("the main window did not show")
        self.window = windows[0]
        self.layout = Layout(self.window)

    def alive(self):
        return self.program.poll() is None

    def rss(self):
        """VmRSS and its parts: anonymous memory, mapped files (libraries, fonts), shared."""
        fields = {}
        with open("/proc/%d/status" % self.program.pid) as status:
            for line in status:
                name, _, value = line.partition(":")
                fields[name] = value.split()[0] if value.split() else "0"
        return tuple(int(fields[name]) for name in MEMORY_FIELDS)

    def xdotool(self, words):
        if not words:
            return
        result = run(["xdotool"] + words, timeout=600, check=False)
        if result.returncode != 0:
            raise Failure("xdotool failed: %s" % result.stderr.decode(errors="replace")[-2000:])

    def otherWindows(self):
        about = set(visibleWindows(ABOUT_TITLE))
        return about, [w for w in classWindows() if w != self.window and w not in about]

    def calibrate(self):
        """Measures the menus and the About window, which depend on the desktop's fonts."""
        layout = self.layout
        guesses = {"edit": (3, 55), "help": (1, 95)}
        for menu, (items, x) in guesses.items():
            title = (layout.left + x, layout.windowTop + layout.menuBarHeight // 2)
            self.xdotool(["mousemove", *map(str, title), "mousedown", "1", "mouseup", "1"])
            popups = waitFor(lambda: self.otherWindows()[1], 5 * self.slow)
            if len(popups) != 1:
                raise Failure("the %s menu did not open at %s" % (menu, title))
            left, top, width, height = geometry(popups[0])
            points = [(left + width // 3, top + height * (2 * i + 1) // (2 * items))
                      for i in range(items)]
            layout.menus[menu] = (title, points)
            self.leaveMenus()
            if self.otherWindows()[1]:
                raise Failure("the %s menu did not close" % menu)
        self.clickSwatch()
        self.xdotool(["key", "alt+h", "a"])
        about = waitFor(lambda: self.otherWindows()[0], 5 * self.slow)
        if not about:
            raise Failure("About did not open")
        left, top, _, _ = geometry(list(about)[0])
        layout.aboutOk = (left + ABOUT_OK[0], top + ABOUT_OK[1])
        self.xdotool(["mousemove", *map(str, layout.aboutOk), "mousedown", "1", "mouseup", "1"])
        if not waitFor(lambda: not self.otherWindows()[0], 5 * self.slow):
            raise Failure("OK did not close About")
        self.clickSwatch()

    def leaveMenus(self):
        for _ in range(2):
            self.sync(0)
            self.xdotool(["key", "Escape"])
        self.sync(0)

    def clickSwatch(self):
        x, y = self.layout.point(SWATCH, 0.5, 0.5)
        self.xdotool(["mousemove", str(x), str(y), "mousedown", "1", "mouseup", "1"])
        self.sync(0)

    def closeAbout(self):
        about = waitFor(lambda: visibleWindows(ABOUT_TITLE), 5 * self.slow)
        if not about:
            self.recoveries["About not open for its close box"] += 1
            return
        self.x.close(about[0])
        if not waitFor(lambda: not visibleWindows(ABOUT_TITLE), 5 * self.slow):
            raise Failure("the close box did not close About")

    def sync(self, done):
        # Two pings: the program answers the first as it reads it, possibly before the input
        # events read with it have reached the widgets; it reads the second only after that.
        for _ in range(2):
            if self.x.ping(self.window, 10 * self.slow) is None:
                raise Failure("the program did not answer a ping within %g s, near action %d"
                              % (10 * self.slow, done))

    # The checks after each batch.
    def check(self, done):
        if not self.alive():
            raise Failure("the program ended during the actions, status %s"
                          % self.program.returncode)
        answer = self.x.ping(self.window, 10 * self.slow)
        if answer is None:
            raise Failure("the program did not answer a ping within %g s after %d actions"
                          % (10 * self.slow, done))
        self.pings.append(answer)
        # Actions whose timing slipped may leave a menu or About open; that is the soak's own
        # doing, so it is put right and counted, not failed.
        about, popups = self.otherWindows()
        if popups:
            self.recoveries["menu left open"] += 1
            self.leaveMenus()
        for window in about:
            self.recoveries["About left open"] += 1
            self.x.close(window)
        if about or popups:
            if not waitFor(lambda: not any(self.otherWindows()), 5 * self.slow):
                raise Failure("a menu or About would not close")
        self.roundTrip(done)
        self.samples.append((done, self.rss()))

    def roundTrip(self, done):
        """A paste then a copy: the text must come back through the program."""
        marker = "".join(self.rng.choice("0123456789ABCDEF") for _ in range(6)).encode()
        for attempt in range(2):
            path = os.path.join(self.work, "marker")
            with open(path, "wb") as file:
                file.write(marker)
            run(["xclip", "-selection", "clipboard", "-i", path])
            # The click makes the window the active one, as the shortcuts need.
            self.clickSwatch()
            # Paste waits for xclip's answer without holding up the window, and a Copy that came
            # first would win over it: the copy goes once the paste has surely landed.
            self.xdotool(["key", "ctrl+v"])
            time.sleep(0.2 * self.slow)
            self.xdotool(["key", "ctrl+c"])
            back = lambda: run(["xclip", "-selection", "clipboard", "-o"], check=False,
                               timeout=20).stdout == marker
            if waitFor(back, 10 * self.slow, step=0.05):
                return
            self.recoveries["paste and copy lost"] += 1
            self.screenshot("lost-%d" % done)
            self.leaveMenus()
        raise Failure("after %d actions, a paste and a copy did not come back through the "
                      "clipboard" % done)

    def screenshot(self, name):
        if shutil.which("import"):
            path = os.path.join(self.work, name + ".png")
            run(["import", "-window", "root", path], check=False)
            print("  screenshot: %s" % path, flush=True)

    def finish(self):
        if self.options.exit == "menu":
            self.clickSwatch()
            self.xdotool(["key", "alt+f"])
            self.sync(0)
            self.xdotool(["key", "e"])
        else:
            self.x.close(self.window)
        try:
            status = self.program.wait(timeout=60 * self.slow)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after %s" % self.options.exit)
        if status != 0:
            raise Failure("the program ended with status %d" % status)

    def runActions(self):
        options = self.options
        clipboard = ClipboardTexts(self.rng, self.work)
        generator = ActionGenerator(self.rng, self.layout, clipboard, self.slow,
                                    options.only.split(",") if options.only else None,
                                    options.without.split(",") if options.without else None)
        done = 0
        started = time.monotonic()
        self.check(done)
        batches = 0
        tour = generator.tour() if options.tour else None
        while done < options.actions:
            batch = tour or generator.batch(min(options.batch, options.actions - done))
            tour = None
            began = time.monotonic()
            for segment in batch.segments:
                if segment == "sync":
                    self.sync(done)
                elif segment == "close-about":
                    self.closeAbout()
                else:
                    self.xdotool(segment)
            self.actionTime += time.monotonic() - began
            clipboard.discard()
            done += batch.actions
            began = time.monotonic()
            self.check(done)
            self.checkTime += time.monotonic() - began
            batches += 1
            if batches % 20 == 0 or done >= options.actions:
                print("  %7d actions  %6.0f s  VmRSS %d KiB" % (done, time.monotonic() - started,
                                                              self.samples[-1][1][0]),
                      flush=True)
        self.duration = time.monotonic() - started
        self.done = done
        self.generator = generator
        self.clipboardTexts = clipboard

    def report(self):
        options = self.options
        print("\nactions: %d in %.0f s (%.0f a second), seed %d"
              % (self.done, self.duration, self.done / self.duration, options.seed))
        print("time: %.0f s in the actions, %.0f s in the checks after them"
              % (self.actionTime, self.checkTime))
        kinds = self.generator.kinds
        print("mix: " + ", ".join("%s %d" % item for item in sorted(kinds.items())))
        print("clipboard contents: " + ", ".join(
            "%s %d" % item for item in sorted(self.clipboardTexts.kinds.items())))
        print("ping: median %.1f ms, worst %.1f ms" % (
            1000 * sorted(self.pings)[len(self.pings) // 2], 1000 * max(self.pings)))
        if self.recoveries:
            print("put right by the soak: " + ", ".join(
                "%s %d" % item for item in sorted(self.recoveries.items())))
        self.reportProgramOutput()
        if options.csv:
            with open(options.csv, "w") as file:
                file.write("actions," + ",".join(f.lower() + "_kib" for f in MEMORY_FIELDS) + "\n")
                file.writelines("%d,%s\n" % (done, ",".join(map(str, memory)))
                                for done, memory in self.samples)
        return self.memoryVerdict()

    def reportProgramOutput(self):
        """What the program wrote, counted by line: toolkit warnings, say."""
        self.log.flush()
        with open(self.log.name, "rb") as log:
            lines = collections.Counter(line.decode(errors="replace").rstrip()
                                        for line in log if line.strip())
        if lines:
            print("program output: " + "; ".join("%dx %s" % (count, line[:100])
                                                 for line, count in lines.most_common(6)))

    @staticmethod
    def growth(samples, field):
        """Last minus first, and the least-squares line's rise over the same span, in KiB."""
        points = [(done, memory[field]) for done, memory in samples]
        n = len(points)
        meanX = sum(x for x, _ in points) / n
        meanY = sum(y for _, y in points) / n
        slope = (sum((x - meanX) * (y - meanY) for x, y in points)
                 / sum((x - meanX) ** 2 for x, _ in points))
        return points[-1][1] - points[0][1], slope * (points[-1][0] - points[0][0]), slope

    def memoryVerdict(self):
        options = self.options
        everything = [memory[0] for _, memory in self.samples]
        after = [sample for sample in self.samples if sample[0] >= options.warm_up]
        if len(after) < 3:
            print("VmRSS: start %d KiB, max %d, final %d KiB" % (everything[0], max(everything),
                                                                 everything[-1]))
            if options.check_memory:
                print("FAIL: too few samples after the warm-up of %d actions to judge the memory"
                      % options.warm_up)
            return not options.check_memory
        values = [memory[0] for _, memory in after]
        growth, fitted, slope = self.growth(after, 0)
        print("VmRSS: start %d KiB; after the warm-up of %d actions: %d KiB; "
              "min %d, max %d, final %d KiB"
              % (everything[0], options.warm_up, values[0], min(values), max(values), values[-1]))
        print("growth after the warm-up: %+d KiB measured, %+.0f KiB fitted "
              "(slope %+.2f KiB per 10,000 actions over %d samples)"
              % (growth, fitted, slope * 10000, len(after)))
        print("  of which " + ", ".join(
            "%s %+d KiB measured, %+.0f fitted" % ((MEMORY_FIELDS[field],)
                                                   + self.growth(after, field)[:2])
            for field in range(1, len(MEMORY_FIELDS))))
        if not options.check_memory:
            return True
        ok = growth < options.growth_limit and fitted < options.growth_limit
        if not ok:
            print("FAIL: memory grew by %d KiB or more after the warm-up" % options.growth_limit)
        return ok

    def cleanUp(self):
        if self.program and self.alive():
            self.program.kill()
            self.program.wait()
        if not self.options.keep:
            shutil.rmtree(self.work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the built program")
    parser.add_argument("--actions", type=int, default=100_000)
    parser.add_argument("--seed", type=int, default=4)
    parser.add_argument("--batch", type=int, default=300, help="actions between checks")
    parser.add_argument("--warm-up", type=int, default=10_000,
                        help="actions before the memory must stay flat")
    parser.add_argument("--growth-limit", type=int, default=1024, help="KiB")
    parser.add_argument("--no-tour", dest="tour", action="store_false",
                        help="start with the random actions, without the fixed round of "
                             "everything once")
    parser.add_argument("--no-memory-check", dest="check_memory", action="store_false",
                        help="report the memory but do not judge it (sanitizer builds)")
    parser.add_argument("--slow", type=float, default=1.0,
                        help="factor on every wait, for slower builds")
    parser.add_argument("--exit", choices=["close", "menu"], default="close",
                        help="end with the close box or with File, Exit")
    parser.add_argument("--only", metavar="KIND,...",
                        help="only these kinds of action, as the report names them (to narrow "
                             "down a fault)")
    parser.add_argument("--without", metavar="KIND,...", help="every kind of action but these")
    parser.add_argument("--csv", help="write the memory samples here")
    parser.add_argument("--log", help="write the program's output here")
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    options = parser.parse_args()

    print("soak: %s, %d actions, seed %d, on DISPLAY %s"
          % (options.program, options.actions, options.seed, os.environ.get("DISPLAY")),
          flush=True)
    soak = Soak(options)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        soak.start()
        soak.calibrate()
        soak.runActions()
        soak.finish()
        ok = soak.report()
        print("exit: status 0 after %s" % ("File, Exit" if options.exit == "menu"
                                           else "the close box"))
    except Failure as failure:
        print("FAIL: %s" % failure, flush=True)
        soak.screenshot("failure")
        print("  the work folder stays: %s" % soak.work)
        options.keep = True
        ok = False
    finally:
        soak.cleanUp()
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
