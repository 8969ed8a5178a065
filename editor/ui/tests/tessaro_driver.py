"""Drives the Tessaro editor as a person would: menus, buttons and dialogs are
found by their labels over the accessibility bus and clicked with the mouse,
keys are typed with xdotool. Every wait polls; none sleeps for a fixed time.

A test runs `with Session(sys.argv) as s:` where argv holds the editor, the
source tree and a directory for artefacts (screenshots, the editor's output).
The session gives the editor a scratch home and settings of its own and
keeps a screenshot and the editor's output when the test fails. A test
fails as well when GTK warned (Gtk-WARNING) or a library of the GLib family
reported a failed check (Gtk-CRITICAL, Atk-CRITICAL, GLib-GObject-CRITICAL
and the like) on the editor's standard error: each such line is a fault in
our use of the toolkit."""
import contextlib
import ctypes
import math
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import urllib.parse

import pyatspi
from PIL import Image

TIMEOUT = float(os.environ.get('KEX_X_TIMEOUT', '60'))
MENU_ROLES = ('menu', 'menu item', 'check menu item')
GREY = (192, 192, 192)
GTK_TABS_DESTROYED = "gtk_notebook_get_tab_label: assertion 'list != NULL' failed"
# A failed check as GLib logs it, under a library's domain or none.
CRITICAL = re.compile(r'(^|[\s)])([\w-]+-)?CRITICAL \*\*')


def wait_for(what, check, timeout=TIMEOUT, interval=0.05):
    """Polls check() until it gives something true, and returns that."""
    end = time.time() + timeout
    while True:
        try:
            value = check()
        except Exception:  # a window that went away while it was read
            value = None
        if value:
            return value
        if time.time() > end:
            raise AssertionError('timed out waiting for ' + what)
        time.sleep(interval)


def walk(acc):
    if acc is None:
        return
    yield acc
    for i in range(acc.childCount):
        try:
            yield from walk(acc.getChildAtIndex(i))
        except Exception:
            pass


def find(root, role, name=None):
    for a in walk(root):
        try:
            if a.getRoleName() == role and (name is None or a.name == name):
                return a
        except Exception:
            pass
    return None


def showing(acc):
    try:
        return acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def chooser_name_field(chooser):
    """A file chooser's field for the name, when it shows one."""
    for a in walk(chooser):
        states = a.getState()
        if (a.getRoleName() == 'text' and states.contains(pyatspi.STATE_EDITABLE)
                and states.contains(pyatspi.STATE_SHOWING)):
            return a
    return None


def chooser_name(chooser):
    """The name a save chooser shows."""
    field = wait_for('the name field', lambda: chooser_name_field(chooser))
    return field.queryText().getText(0, -1)


def chooser_formats(chooser):
    """A file chooser's list of formats: its entries and the one chosen."""
    combo = wait_for('the list of formats', lambda: find(chooser, 'combo box'))
    return [a.name for a in walk(combo) if a.getRoleName() == 'menu item'], combo.name


def xdotool(*args):
    return subprocess.run(['xdotool'] + list(args), check=True, capture_output=True,
                          text=True).stdout


def move_pointer(x, y):
    """Moves the pointer to the screen point (x, y) and waits until it is
    there; "--sync" would wait for a move that never comes when it is there
    already."""
    here = xdotool('getmouselocation', '--shell')
    if f'X={x}\n' in here and f'Y={y}\n' in here:
        return
    xdotool('mousemove', '--sync', str(x), str(y))


class Editor:
    def __init__(self, args, cwd, env, log):
        self.log_path = log
        self.log = open(log, 'w')
        self.started = time.time()
        self.process = subprocess.Popen(args, cwd=cwd, env=env, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self.app = None

    def wait_ready(self):
        self.app = wait_for('the editor on the accessibility bus', self._find_app)
        return self

    def _find_app(self):
        if self.process.poll() is not None:
            raise SystemExit('the editor ended with %d' % self.process.returncode)
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == 'tessaro':
                return app
        return None

    # --- Windows ---
    def top_levels(self):
        return [self.app.getChildAtIndex(i) for i in range(self.app.childCount)]

    def main_window(self):
        """The frame with the menu bar (its title changes with the document)."""
        return wait_for('the main window', lambda: next(
            (w for w in self.top_levels()
             if w.getRoleName() == 'frame' and find(w, 'menu bar') is not None), None))

    def title(self):
        return self.main_window().name

    def splash(self):
        return next((w for w in self.top_levels() if w.name == 'K.E.X.' and showing(w)), None)

    def wait_splash_gone(self):
        """Waits until the splash is neither listed nor on the screen. A
        window just shown can be VISIBLE and not yet SHOWING, and a query
        that fails tells nothing, so neither counts as gone. The main window
        shows only once the splash has been painted: a splash not found
        after that has really closed, not yet to come."""
        wait_for('the main window to show', lambda: showing(self.main_window()))
        wait_for('the splash to close', self._splash_closed)

    def _splash_closed(self):
        if any(w.name == 'K.E.X.' for w in self.top_levels()):
            return False
        mapped = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', r'^K\.E\.X\.$'],
                                capture_output=True, text=True)
        # xdotool says 1 and prints nothing when no window matches.
        return mapped.returncode == 1 and not mapped.stdout.strip()

    def dialog(self, name_part):
        """A window of the editor other than the main one, showing."""
        return wait_for('window ' + name_part, lambda: next(
            (w for w in self.top_levels()
             if w.getRoleName() in ('frame', 'dialog', 'file chooser') and name_part in w.name
             and showing(w) and find(w, 'menu bar') is None), None))

    def message_box(self):
        """The message box showing: (the box, its texts, its buttons)."""
        box = wait_for('a message box', lambda: next(
            (w for w in self.top_levels() if w.getRoleName() == 'alert' and showing(w)), None))
        texts = [a.name for a in walk(box) if a.getRoleName() == 'label' and a.name]
        buttons = [a.name for a in walk(box) if a.getRoleName() == 'push button']
        return box, texts, buttons

    def answer(self, question, button):
        """Presses `button` in the message box showing the texts `question`,
        and waits until no box shows them (another may follow at once)."""
        box, texts, buttons = self.message_box()
        assert texts == question, texts
        self.press(button, box)

        def asked():
            return any(w.getRoleName() == 'alert' and showing(w) and
                       [a.name for a in walk(w) if a.getRoleName() == 'label' and a.name] ==
                       question for w in self.top_levels())
        wait_for('the answer to ' + question[0], lambda: not asked())

    def no_message_box(self):
        return not any(w.getRoleName() == 'alert' and showing(w) for w in self.top_levels())

    def gone(self, window, name='the window', timeout=TIMEOUT):
        """Waits until window no longer shows. A query that fails tells
        nothing (a busy editor fails them as well): the window then counts
        as gone once no window of its title shows."""
        try:
            title = window.name
        except Exception:
            title = None

        def closed():
            try:
                states = window.getState()
            except Exception:
                return title is not None and not any(
                    w.name == title and w.getState().contains(pyatspi.STATE_SHOWING)
                    for w in self.top_levels())
            return (states.contains(pyatspi.STATE_DEFUNCT) or
                    not states.contains(pyatspi.STATE_SHOWING))
        wait_for(name + ' to close', closed, timeout=timeout)

    def status(self, pane):
        """The text of status pane 0 or 1."""
        return [a.name for a in walk(self.main_window()) if a.getRoleName() == 'label'][pane]

    # --- Mouse and keys ---
    def activate(self):
        ids = wait_for('the main X window', lambda: xdotool(
            'search', '--onlyvisible', '--name', self.title()).split())
        xdotool('windowactivate', '--sync', ids[-1])

    def point_at(self, acc):
        """Moves the mouse over acc once it has settled: a menu that has
        just opened may still be on its way to its place."""
        last = [None]

        def settled():
            e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            place = (e.x, e.y, e.width, e.height)
            if e.width > 0 and e.height > 0 and place == last[0]:
                return e
            last[0] = place
            time.sleep(0.03)
            return None
        box = wait_for('the place of ' + acc.name, settled)
        move_pointer(box.x + min(box.width // 2, 20), box.y + box.height // 2)

    def tool(self, name):
        """The toolbar button with the tooltip name."""
        return wait_for('the tool ' + name, lambda: next(
            (a for a in walk(self.main_window()) if a.name == name and
             a.getRoleName() in ('push button', 'toggle button')), None))

    def click(self, acc):
        """A click of the mouse on acc. (An action called over the bus would
        block the bus as long as a dialog it opens stays open.)"""
        self.point_at(acc)
        xdotool('click', '1')

    @contextlib.contextmanager
    def held_still(self):
        """Stops the editor while the block runs, so that what the block does
        with the pointer reaches it all at once when it goes on, as on a busy
        machine: the toolkit then drops motions that came before it asked
        for more."""
        os.kill(self.process.pid, signal.SIGSTOP)
        try:
            yield
        finally:
            os.kill(self.process.pid, signal.SIGCONT)

    def key(self, *keys):
        xdotool('key', '--clearmodifiers', *keys)

    def type(self, text):
        xdotool('type', '--delay', '10', text)

    def focused_window_name(self):
        return subprocess.run(['xdotool', 'getwindowfocus', 'getwindowname'],
                              capture_output=True, text=True).stdout.strip()

    def zoom_keys_reach_the_view(self, after, start, zoomed):
        """Once the main window has the keyboard again, the zoom keys reach
        the view without a click on it: from `start` F10 zooms in to
        `zoomed` and F9 back, from `zoomed` the other way round."""
        wait_for('the main window to have the keyboard after ' + after,
                 lambda: self.focused_window_name() == self.title())
        steps = [('F10', zoomed), ('F9', start)]
        if self.status(1) != start:
            steps.reverse()
        for key, zoom in steps:
            self.key(key)
            wait_for(key + ' to zoom after ' + after, lambda: self.status(1) == zoom)

    # --- Menus ---
    def menu_entry(self, *path, must_show=False):
        node = self.main_window()
        for name in path:
            node = wait_for('menu entry ' + name, lambda: next(
                (a for a in walk(node) if a.name == name and a.getRoleName() in MENU_ROLES and
                 (not must_show or showing(a))), None))
        return node

    def open_menu(self, *path):
        """Clicks the menus along path open; the last one's entries show."""
        node = None
        for i, name in enumerate(path):
            node = self.menu_entry(*path[:i + 1], must_show=True)
            self.click(node)

            def opened():
                return any(showing(c) for c in walk(node) if c != node)
            if i == 0:
                wait_for('menu ' + name + ' to open', opened)
                continue
            try:
                wait_for('menu ' + name + ' to open', opened, timeout=2)
            except AssertionError:
                self.key('Right')  # a submenu opens with Right as well
                wait_for('menu ' + name + ' to open', opened)
        return node

    def menu(self, *path):
        """Clicks the menus along path and their last entry."""
        self.open_menu(*path[:-1])
        self.click(self.menu_entry(*path, must_show=True))

    def close_menus(self):
        self.key('Escape')
        self.key('Escape')
        self.key('Escape')

    # --- Dialogs ---
    def press(self, button_name, window):
        self.click(wait_for('button ' + button_name,
                            lambda: find(window, 'push button', button_name)))

    def set_text(self, window, name, value):
        """Replaces the text of the field called name (the first of them) by
        value, typed, and waits until the field holds it."""
        field = find(window, 'text', name)
        self.click(field)
        self.key('ctrl+a')
        self.key('BackSpace')
        if value:
            self.type(value)
        wait_for(name + ' typed', lambda: field.queryText().getText(0, -1) == value)

    def choose_file(self, dialog, path):
        """Puts a full path in place of a file chooser's name field text
        through accessibility (typed keys can be lost while the chooser is
        busy) and confirms it with Return."""
        base = path.rsplit('/', 1)[-1]

        def shows_path():
            return any(a.getRoleName() == 'text' and a.queryText().getText(0, -1).endswith(base)
                       for a in walk(dialog))

        name = dialog.name
        wait_for('the file chooser to have the keyboard',
                 lambda: self.focused_window_name() == name)
        field = chooser_name_field(dialog)
        if field is None:
            # An open dialog shows its location field on demand.
            self.key('ctrl+l')
            field = wait_for('the name field', lambda: chooser_name_field(dialog))
        field.queryEditableText().setTextContents(path)
        wait_for('the path in the name field', shows_path)
        # The chooser takes no Return while it still reads the folder typed:
        # press again as long as it shows and has the keyboard.
        for _ in range(20):
            self.key('Return')
            try:
                self.gone(dialog, timeout=2)
                return
            except AssertionError:
                if self.focused_window_name() != name:
                    break
        self.gone(dialog)

    def choose_format(self, chooser, entry):
        """Chooses `entry` in a file chooser's list of formats."""
        self.click(wait_for('the list of formats', lambda: find(chooser, 'combo box')))
        self.click(wait_for('the format ' + entry, lambda: next(
            (a for a in walk(chooser) if a.getRoleName() == 'menu item' and a.name == entry
             and showing(a)), None)))
        wait_for('the format ' + entry + ' chosen',
                 lambda: find(chooser, 'combo box').name == entry)

    def drop(self, path):
        """Drops the file `path` in the middle of the main window, as a file
        manager would."""
        e = self.main_window().queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        drop_files(e.x + e.width // 2, e.y + e.height // 2, [path])

    def screenshot(self, path):
        subprocess.run(['import', '-window', 'root', path], check=False)

    def finish(self, timeout=60):
        """The editor's exit status once it ended by itself."""
        return self.process.wait(timeout)

    def toolkit_warnings(self):
        """The lines of the editor's output in which GTK warns of a fault in
        its use, or any library of the GLib family (GTK, GDK, GLib, GObject,
        GIO, ATK) reports a failed check. One is GTK's own and not ours: a
        window with tabs whose pages an accessibility client has read (as
        the tests read the platform's print dialog) reports each tab as it
        is destroyed."""
        with open(self.log_path, errors='replace') as log:
            return [line.rstrip() for line in log
                    if (CRITICAL.search(line) or 'Gtk-WARNING' in line) and
                    GTK_TABS_DESTROYED not in line]

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


class Photo:
    """Where the background shows on the screen, found in a screenshot: the
    first pixels that are not the margin's grey, left of and above the
    middle of the view. The whole picture shows, its corner on the screen."""

    def __init__(self, ed, shot):
        zoom = wait_for('the zoom pane', lambda: ed.status(1) if ':' in ed.status(1) else None)
        self.num, self.den = (int(v) for v in zoom.split(':'))
        # The view may not have painted yet, or still be on its way: the
        # place counts once two screenshots in a row agree on it.
        last = [None]

        def settled():
            place = self._find(ed, shot)
            if place is not None and place == last[0]:
                return place
            last[0] = place
            return None
        self.left, self.top = wait_for('the photograph on the screen', settled)

    @staticmethod
    def _find(ed, shot):
        ed.screenshot(shot)
        image = Image.open(shot).convert('RGB')
        frame = ed.main_window().queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        y = frame.y + frame.height // 2
        right = frame.x + frame.width
        x = next((x for x in range(frame.x, right) if image.getpixel((x, y)) == GREY), None)
        if x is None:
            return None
        while x < right and image.getpixel((x, y)) == GREY:
            x += 1
        if x >= right:
            return None
        column = x + 20
        while y > frame.y and image.getpixel((column, y - 1)) != GREY:
            y -= 1
        return (x, y) if y > frame.y else None

    def screen(self, x, y):
        """The screen pixel that the view takes for image point (x, y); x and
        y are multiples of the zoom's denominator."""
        return (self.left + x * self.num // self.den, self.top + y * self.num // self.den)

    def image(self, x, y):
        """The image point that the view takes screen pixel (x, y) for: the
        zoom is a single-precision number and the quotient is truncated."""
        zoom = struct.unpack('f', struct.pack('f', self.num / self.den))[0]
        return (math.trunc((x - self.left) / zoom), math.trunc((y - self.top) / zoom))

    def move(self, x, y):
        move_pointer(*self.screen(x, y))

    def click(self, x, y, button='1'):
        self.move(x, y)
        xdotool('click', button)

    def drag(self, *points):
        """Presses the left button at the first image point, moves through
        the others and releases it at the last."""
        self.move(*points[0])
        xdotool('mousedown', '1')
        for point in points[1:]:
            self.move(*point)
        xdotool('mouseup', '1')


def object_block(document, name):
    """The object's records and its polylines as {tag: value} and [(type, points)]."""
    lines = open(document).read().splitlines()
    start = lines.index(name) - 1
    records = {}
    i = start
    while lines[i] != 'ENDOBJ':
        if re.fullmatch(r'O \d+', lines[i]):
            records[int(lines[i][2:])] = lines[i + 1]
        i += 1
    polylines = []
    i += 1
    while i < len(lines) and lines[i] == 'P 16':
        kind, count, points = int(lines[i + 1]), int(lines[i + 3]), numbers(lines[i + 5])
        polylines.append((kind, list(zip(points[0::2], points[1::2]))))
        assert len(polylines[-1][1]) == count
        i += 6
    return records, polylines


def stork_public_size(path):
    """The width and height of a Stork public file of 15-bit colour: kind 0
    in its 100-byte header, two bytes a pixel after it."""
    data = open(path, 'rb').read()
    height, width = struct.unpack_from('<ii', data, 4)
    assert struct.unpack_from('<h', data, 32)[0] == 0, data[:100]
    assert len(data) == 100 + 2 * width * height, (len(data), width, height)
    return width, height


def numbers(line):
    return [int(v) for v in line.split()]


class _ClientMessage(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                ('display', ctypes.c_void_p), ('window', ctypes.c_ulong),
                ('message_type', ctypes.c_ulong), ('format', ctypes.c_int),
                ('l', ctypes.c_long * 5)]


class _SelectionRequest(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                ('display', ctypes.c_void_p), ('owner', ctypes.c_ulong),
                ('requestor', ctypes.c_ulong), ('selection', ctypes.c_ulong),
                ('target', ctypes.c_ulong), ('property', ctypes.c_ulong),
                ('time', ctypes.c_ulong)]


class _SelectionNotify(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                ('display', ctypes.c_void_p), ('requestor', ctypes.c_ulong),
                ('selection', ctypes.c_ulong), ('target', ctypes.c_ulong),
                ('property', ctypes.c_ulong), ('time', ctypes.c_ulong)]


class _XEvent(ctypes.Union):
    _fields_ = [('type', ctypes.c_int), ('client', _ClientMessage),
                ('request', _SelectionRequest), ('notify', _SelectionNotify),
                ('pad', ctypes.c_long * 24)]


def _xlib():
    x = ctypes.CDLL('libX11.so.6')
    dpy, win, atom = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong
    out = ctypes.POINTER
    x.XOpenDisplay.restype = dpy
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = win
    x.XDefaultRootWindow.argtypes = [dpy]
    x.XInternAtom.restype = atom
    x.XInternAtom.argtypes = [dpy, ctypes.c_char_p, ctypes.c_int]
    x.XCreateSimpleWindow.restype = win
    x.XCreateSimpleWindow.argtypes = [dpy, win, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                      ctypes.c_ulong]
    x.XTranslateCoordinates.argtypes = [dpy, win, win, ctypes.c_int, ctypes.c_int,
                                        out(ctypes.c_int), out(ctypes.c_int), out(win)]
    x.XGetWindowProperty.argtypes = [dpy, win, atom, ctypes.c_long, ctypes.c_long, ctypes.c_int,
                                     atom, out(atom), out(ctypes.c_int), out(ctypes.c_ulong),
                                     out(ctypes.c_ulong), out(ctypes.c_void_p)]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XSetSelectionOwner.argtypes = [dpy, atom, win, ctypes.c_ulong]
    x.XSendEvent.argtypes = [dpy, win, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x.XChangeProperty.argtypes = [dpy, win, atom, atom, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_char_p, ctypes.c_int]
    x.XPending.argtypes = [dpy]
    x.XNextEvent.argtypes = [dpy, ctypes.c_void_p]
    x.XFlush.argtypes = [dpy]
    x.XDestroyWindow.argtypes = [dpy, win]
    x.XCloseDisplay.argtypes = [dpy]
    return x


def drop_files(x, y, paths, timeout=TIMEOUT):
    """Drops files at the screen point (x, y) over the XDND protocol, as a
    file manager does: the window there that takes drops is told of a
    text/uri-list, asked where, given the list on its request, and waited
    for until it says it is finished with the drop."""
    xl = _xlib()
    d = xl.XOpenDisplay(None)
    assert d, 'no X display'
    try:
        def atom(name):
            return xl.XInternAtom(d, name.encode(), 0)
        aware, uri_list = atom('XdndAware'), atom('text/uri-list')
        root = xl.XDefaultRootWindow(d)

        def xdnd_version(w):
            kind, fmt = ctypes.c_ulong(), ctypes.c_int()
            count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
            if xl.XGetWindowProperty(d, w, aware, 0, 1, 0, 0, kind, fmt, count, after,
                                     data) != 0 or not data.value:
                return None
            version = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0] if count.value else 0
            xl.XFree(data)
            return version

        # Down from the root through the windows under the point, to the
        # first that says it takes drops.
        target, version = root, None
        while True:
            tx, ty, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
            xl.XTranslateCoordinates(d, root, target, x, y, tx, ty, child)
            assert child.value, 'no window under (%d, %d) takes drops' % (x, y)
            target = child.value
            version = xdnd_version(target)
            if version is not None:
                break
        source = xl.XCreateSimpleWindow(d, root, -10, -10, 1, 1, 0, 0, 0)
        xl.XSetSelectionOwner(d, atom('XdndSelection'), source, 0)

        def send(name, *values):
            e = _XEvent()
            e.client.type = 33  # ClientMessage
            e.client.window = target
            e.client.message_type = atom(name)
            e.client.format = 32
            for i, v in enumerate((source,) + values):
                e.client.l[i] = v
            xl.XSendEvent(d, target, 0, 0, ctypes.byref(e))
            xl.XFlush(d)

        def answer(request):
            data = ''.join('file://' + urllib.parse.quote(p) + '\r\n' for p in paths).encode()
            e = _XEvent()
            e.notify.type = 31  # SelectionNotify
            e.notify.requestor = request.requestor
            e.notify.selection = request.selection
            e.notify.target = request.target
            e.notify.time = request.time
            e.notify.property = 0
            if request.target == uri_list:
                xl.XChangeProperty(d, request.requestor, request.property, uri_list, 8, 0,
                                   data, len(data))
                e.notify.property = request.property
            xl.XSendEvent(d, request.requestor, 0, 0, ctypes.byref(e))
            xl.XFlush(d)

        def next_message(name):
            """Serves the requests for the list until the message `name`
            comes from the target; its data."""
            wanted = atom(name)

            def arrived():
                while xl.XPending(d):
                    e = _XEvent()
                    xl.XNextEvent(d, ctypes.byref(e))
                    if e.type == 30:  # SelectionRequest
                        answer(e.request)
                    elif (e.type == 33 and e.client.message_type == wanted
                          and e.client.l[0] == target):
                        return list(e.client.l)
                return None
            return wait_for(name + ' from the window', arrived, timeout=timeout, interval=0.01)

        send('XdndEnter', min(version, 5) << 24, uri_list, 0, 0)
        send('XdndPosition', 0, x << 16 | y, 0, atom('XdndActionCopy'))
        if not next_message('XdndStatus')[1] & 1:
            send('XdndLeave', 0)
            raise AssertionError('the window does not take the files')
        send('XdndDrop', 0, 0)
        next_message('XdndFinished')
        xl.XDestroyWindow(d, source)
    finally:
        xl.XCloseDisplay(d)


class Session:
    """A scratch directory with the demo data, and the editor's environment."""

    def __init__(self, argv):
        self.program, self.source, self.artefacts = argv[1], argv[2], argv[3]
        self.name = os.path.splitext(os.path.basename(argv[0]))[0]
        os.makedirs(self.artefacts, exist_ok=True)
        for stale in (self.name + '-failed.png',):
            if os.path.exists(self.artefact(stale)):
                os.remove(self.artefact(stale))
        self.dir = tempfile.mkdtemp(prefix='tessaro-x-')
        self.demo = os.path.join(self.dir, 'demo')
        shutil.copytree(os.path.join(self.source, 'editor/demo/data'), self.demo)
        home = os.path.join(self.dir, 'home')
        os.makedirs(home)
        self.env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + '/.config',
                        XDG_DATA_HOME=home + '/.local/share',
                        KEX_REGISTRY_USER=os.path.join(self.dir, 'user.reg'),
                        KEX_REGISTRY_MACHINE='/dev/null/kex-test-machine',
                        KEX_REGISTRY_KEX='/dev/null/kex-test-registry.kex')
        self.editor = None

    def start(self, *args, cwd=None):
        if self.editor:
            self.editor.stop()
            self._check_output(self.editor)
        # Known before it is waited for: one that never shows is still
        # stopped, and its output shown, when the test ends.
        self.editor = Editor([self.program] + list(args), cwd or self.dir, self.env,
                             os.path.join(self.artefacts, self.name + '.log'))
        return self.editor.wait_ready()

    def artefact(self, name):
        return os.path.join(self.artefacts, name)

    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None:
            traceback.print_exception(kind, value, tb)
            if self.editor:
                self.editor.screenshot(self.artefact(self.name + '-failed.png'))
        if self.editor:
            self.editor.stop()
            if kind is not None:
                print(open(self.editor.log_path).read()[-4000:], file=sys.stderr)
        shutil.rmtree(self.dir, ignore_errors=True)
        if kind is None and self.editor:
            self._check_output(self.editor)
        return False

    @staticmethod
    def _check_output(editor):
        warnings = editor.toolkit_warnings()
        assert not warnings, 'the toolkit warned:\n' + '\n'.join(warnings)
