"""Drives the Tessaro editor as a person would: through its menus, keys and
dialogs, found by their labels over the accessibility bus, and xdotool for
the keyboard. Every wait polls; none sleeps for a fixed time."""
import os
import subprocess
import time

import pyatspi

TIMEOUT = float(os.environ.get('KEX_X_TIMEOUT', '60'))


def wait_for(what, check, timeout=TIMEOUT, interval=0.1):
    """Polls check() until it returns something true; that value."""
    end = time.time() + timeout
    while True:
        value = check()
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
        except Exception:  # a window that went while it was read
            pass


def find(root, role, name=None):
    for a in walk(root):
        try:
            if a.getRoleName() == role and (name is None or a.name == name):
                return a
        except Exception:
            pass
    return None


class Editor:
    def __init__(self, args, cwd, env=None, log=None):
        self.log = open(log or os.devnull, 'w')
        self.process = subprocess.Popen(args, cwd=cwd, env=env, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self.app = wait_for('the editor on the accessibility bus', self._find_app)

    def _find_app(self):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == 'tessaro':
                return app
        if self.process.poll() is not None:
            raise AssertionError('the editor ended with %d' % self.process.returncode)
        return None

    def window(self, name_part, roles=('frame',)):
        """A top-level window of the editor showing, whose name holds name_part."""
        def check():
            for i in range(self.app.childCount):
                try:
                    w = self.app.getChildAtIndex(i)
                    if w.getRoleName() in roles and name_part in w.name and \
                            w.getState().contains(pyatspi.STATE_SHOWING):
                        return w
                except Exception:
                    pass
            return None
        return wait_for('window ' + name_part, check)

    def dialog(self, name_part):
        """A showing window of the editor other than the main one."""
        def check():
            for i in range(self.app.childCount):
                try:
                    w = self.app.getChildAtIndex(i)
                    if w.getRoleName() in ('frame', 'dialog', 'file chooser', 'alert') and \
                            name_part in w.name and \
                            w.getState().contains(pyatspi.STATE_SHOWING) and \
                            find(w, 'menu bar') is None:
                        return w
                except Exception:
                    pass
            return None
        return wait_for('dialog ' + name_part, check)

    def splash_gone(self):
        wait_for('the splash to close', lambda: not any(
            self.app.getChildAtIndex(i).name == 'K.E.X.' for i in range(self.app.childCount)))

    def message_box(self):
        """The message box showing: (the box, its texts, its buttons)."""
        def check():
            for i in range(self.app.childCount):
                try:
                    w = self.app.getChildAtIndex(i)
                    if w.getRoleName() == 'alert' and w.getState().contains(pyatspi.STATE_SHOWING):
                        return w
                except Exception:
                    pass
            return None
        box = wait_for('a message box', check)
        texts = [a.name for a in walk(box) if a.getRoleName() == 'label' and a.name]
        buttons = [a.name for a in walk(box) if a.getRoleName() == 'push button']
        return box, texts, buttons

    def main_window(self):
        """The frame with the menu bar (its title changes with the document)."""
        def check():
            for i in range(self.app.childCount):
                try:
                    w = self.app.getChildAtIndex(i)
                    if w.getRoleName() == 'frame' and find(w, 'menu bar') is not None:
                        return w
                except Exception:
                    pass
            return None
        return wait_for('the main window', check)

    def title(self):
        return self.main_window().name

    def labels(self):
        return [a.name for a in walk(self.main_window()) if a.getRoleName() == 'label']

    def status(self, pane):
        """The text of status pane 0 or 1."""
        return self.labels()[pane]

    def click(self, acc):
        """A click of the mouse in the middle of acc (a person's click: an
        action called over the accessibility bus would block the bus while a
        dialog it opens is shown)."""
        box = wait_for('the place of ' + acc.name, lambda: (
            lambda e: e if e.width > 0 and e.height > 0 else None)(
            acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)), timeout=10)
        subprocess.check_call(['xdotool', 'mousemove', '--sync', str(box.x + box.width // 2),
                               str(box.y + box.height // 2)])
        subprocess.check_call(['xdotool', 'click', '1'])

    def menu(self, *path):
        """Clicks the menus along path and their last entry."""
        node = self.main_window()
        for i, name in enumerate(path):
            item = wait_for('menu entry ' + name, lambda: next(
                (a for a in walk(node) if a.name == name and a.getRoleName() in
                 ('menu', 'menu item', 'check menu item') and
                 a.getState().contains(pyatspi.STATE_SHOWING)), None), timeout=10)
            self.click(item)
            if 0 < i < len(path) - 1:
                # A submenu opens as the pointer rests on it, or with Right.
                def opened():
                    return any(c.getState().contains(pyatspi.STATE_SHOWING)
                               for c in walk(item) if c != item)
                try:
                    wait_for('submenu ' + name, opened, timeout=2)
                except AssertionError:
                    self.key('Right')
                    wait_for('submenu ' + name, opened, timeout=5)
            node = item
        return node

    def menu_entry(self, *path):
        node = self.main_window()
        for name in path:
            node = wait_for('menu entry ' + name,
                            lambda: next((a for a in walk(node) if a.name == name and
                                          a.getRoleName() in ('menu', 'menu item',
                                                              'check menu item')), None))
        return node

    def press(self, button_name, window):
        self.click(wait_for('button ' + button_name,
                            lambda: find(window, 'push button', button_name)))

    def gone(self, window, timeout=TIMEOUT, name='window'):
        def check():
            try:
                return not window.getState().contains(pyatspi.STATE_SHOWING)
            except Exception:  # no longer there at all
                return True
        wait_for(name + ' to close', check, timeout=timeout)

    def choose_file(self, dialog, path, select_all=False):
        """Types a full path into a file chooser's name field and confirms it
        with Return, once the field shows all of it."""
        if select_all:
            self.key('ctrl+a')
        self.type(path)

        def entry_holds_path():
            for a in walk(dialog):
                try:
                    if a.getRoleName() == 'text' and \
                            a.queryText().getText(0, -1).endswith(path.rsplit('/', 1)[-1]):
                        return True
                except Exception:
                    pass
            return False
        wait_for('the typed path', entry_holds_path, timeout=20)
        # The chooser ignores Return while it still reads the folder typed: press
        # again as long as it shows and has the keyboard.
        for _ in range(10):
            self.key('Return')
            try:
                self.gone(dialog, timeout=2)
                return
            except AssertionError:
                focused = subprocess.run(['xdotool', 'getwindowfocus', 'getwindowname'],
                                         capture_output=True, text=True).stdout.strip()
                if focused != dialog.name:
                    break
        self.gone(dialog)

    def key(self, *keys):
        subprocess.check_call(['xdotool', 'key', '--clearmodifiers'] + list(keys))

    def type(self, text):
        subprocess.check_call(['xdotool', 'type', '--delay', '20', text])

    def activate(self):
        win = wait_for('main X window', lambda: subprocess.run(
            ['xdotool', 'search', '--onlyvisible', '--name', 'Tessaro'],
            capture_output=True, text=True).stdout.split())
        subprocess.call(['xdotool', 'windowactivate', '--sync', win[-1]])

    def screenshot(self, path):
        subprocess.check_call(['import', '-window', 'root', path])

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
        self.log.close()
