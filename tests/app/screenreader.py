#!/usr/bin/python3
"""Kelvora as a screen reader meets it on the desktop.

The program runs in an X server of its own (Xvfb) with the desktop's accessibility bus, and this
script reads and works it as a screen reader does, through AT-SPI (pyatspi); keys come through
the X server (xdotool). It runs itself in a session bus of its own (dbus-run-session):

    /usr/bin/python3 screenreader.py PROGRAM

Exits 77 (skipped) when the accessibility bus cannot start here, 1 when a check fails.
"""

import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

SKIPPED = 77
EMULATOR_FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                               "dropbox-emulator")
# Generous: a loaded two-core machine running a sanitized build.
WAIT_SECONDS = 90
PASSCODE = "2580"


def skip(reason):
    print("SKIPPED: " + reason, flush=True)
    sys.exit(SKIPPED)


try:
    import dbus
    import pyatspi
    from gi.repository import GLib
except ImportError as error:
    skip("python3-pyatspi is not installed (%s)" % error)


def wait_for(condition, what, seconds=WAIT_SECONDS):
    """Polls condition until it gives something true; fails with what after seconds."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            value = condition()
        except Exception:  # a node that went away while it was read
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.2)


class Failures:
    def __init__(self):
        self.messages = []

    def check(self, holds, message):
        if not holds:
            print("FAIL: " + message, flush=True)
            self.messages.append(message)
        return holds


# Reading the tree ------------------------------------------------------------------------------


def role_of(node):
    return node.getRoleName()


def states_of(node):
    return node.getState()


def is_showing(node):
    return states_of(node).contains(pyatspi.STATE_SHOWING)


def children_of(node):
    try:
        count = node.childCount
    except Exception:
        return []
    children = []
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            child = None
        if child is not None:
            children.append(child)
    return children


def walk(node, showing_only=True, depth=0):
    """Every node below node (itself included), depth first in reading order."""
    if depth > 60:
        return
    if showing_only and depth > 0 and not is_showing(node):
        return
    yield node
    for child in children_of(node):
        yield from walk(child, showing_only, depth + 1)


def actions_of(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(index) for index in range(action.nActions)]


def do_action(node, name):
    action = node.queryAction()
    for index in range(action.nActions):
        if action.getName(index) == name:
            return action.doAction(index)
    raise AssertionError("%s has no action %s (it has %s)" % (describe(node), name,
                                                                 actions_of(node)))


def describe(node):
    try:
        return "%s %r" % (role_of(node), node.name)
    except Exception:
        return "(gone)"


def dump(root, showing_only=True):
    lines = []

    def visit(node, depth):
        if depth > 60 or (showing_only and depth > 0 and not is_showing(node)):
            return
        lines.append("%s%s desc=%r actions=%s" % ("  " * depth, describe(node),
                                                   node.description, actions_of(node)))
        for child in children_of(node):
            visit(child, depth + 1)

    visit(root, 0)
    return "\n".join(lines)


# The controls a screen reader user acts on: each needs a name of its own.
NAMED_ROLES = {
    "push button", "toggle button", "check box", "radio button", "menu item", "check menu item",
    "text", "password text", "entry", "spin button", "slider", "list", "list item", "table",
    "combo box", "page tab", "menu", "popup menu", "tree", "tree item", "link",
}


def unnamed_controls(root):
    """The shown controls a screen reader would read without a name."""
    return [node for node in walk(root)
            if role_of(node) in NAMED_ROLES and not (node.name or "").strip()]


def doubly_named(root):
    """Shown controls that read a name twice: a child with its parent's name and role, or a
    description that repeats the name."""
    found = []
    for node in walk(root):
        name = (node.name or "").strip()
        if not name or role_of(node) not in NAMED_ROLES:
            continue
        if (node.description or "").strip() == name:
            found.append(node)
            continue
        for child in children_of(node):
            if is_showing(child) and child.name == name and role_of(child) == role_of(node):
                found.append(child)
    return found


def named_alike(root):
    """Shown controls of one role in one window that share their name: a screen reader cannot
    tell them apart ("Search, push button" twice). A part of a control (a field's Clear, a
    stepper's Increase) is read with its control and told apart by it."""
    alike = []
    for window in children_of(root):
        seen = {}
        for node in walk(window):
            name = (node.name or "").strip()
            parent = node.parent
            part = parent is not None and \
                role_of(parent) in ("text", "password text", "spin button")
            if name and role_of(node) in NAMED_ROLES and not part:
                seen.setdefault((role_of(node), name), []).append(node)
        alike += ["%s %r" % key for key, nodes in seen.items() if len(nodes) > 1]
    return sorted(alike)


def focused_objects(root):
    """Every object that reads as focused, shown or not."""
    found = []
    for node in walk(root, showing_only=False):
        try:
            if states_of(node).contains(pyatspi.STATE_FOCUSED):
                found.append(node)
        except Exception:
            pass
    return found


def one_focus(focused):
    """Whether the objects reading as focused are one: a single control, or a list (a table, a
    menu) and its current item, as the list has the keyboard and the item is where it is."""
    if len(focused) == 1:
        return True
    if len(focused) != 2:
        return False
    holder, item = focused
    return role_of(holder) in ("list", "table", "menu", "popup menu") and \
        role_of(item) in ("list item", "table cell", "menu item") and item.parent == holder


class Session:
    """Xvfb and the accessibility bus, for as long as the script runs."""

    def __init__(self):
        self.processes = []
        self.display = None

    def start(self):
        for tool in ("Xvfb", "xdotool"):
            if not shutil.which(tool):
                skip(tool + " is not installed")
        launcher = "/usr/libexec/at-spi-bus-launcher"
        if not os.path.exists(launcher):
            skip("at-spi2-core's bus launcher is not installed")
        if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            skip("no session bus (run the script inside dbus-run-session)")
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1400x900x24", "-nolisten",
             "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        self.processes.append(xvfb)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            skip("Xvfb did not start")
        self.display = ":" + number
        os.environ["DISPLAY"] = self.display
        bus = subprocess.Popen([launcher, "--launch-immediately"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        self.processes.append(bus)
        try:
            wait_for(lambda: bus.poll() is None and accessibility_bus_answers(),
                     "the accessibility bus", 30)
        except AssertionError:
            skip("the accessibility bus did not start")

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(20)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def accessibility_bus_answers():
    result = subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
         "org.a11y.Bus.GetAddress"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return result.returncode == 0 and b"unix:" in result.stdout


class Kelvora:
    """One run of the program in home; ended with SIGTERM as a logout ends it."""

    def __init__(self, program, home, extra_environment=None):
        environment = dict(os.environ)
        for name, value in (extra_environment or {}).items():
            if value is None:
                environment.pop(name, None)
            else:
                environment[name] = value
        environment.update({
            "KELVORA_HOME": home,
            # The desktop's data folder, and so its trash, is the run's own as well.
            "XDG_DATA_HOME": os.path.join(home, "desktop-data"),
            "KELVORA_ANIMATIONS": "0",
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "NO_AT_BRIDGE": "0",
        })
        # The X keyboard library reads key names with strndup past their end, which the strict
        # string checks take for an overflow; and a leak report at the signalled end is no
        # finding of this test.
        asan = [option for option in environment.get("ASAN_OPTIONS", "").split(":")
                if option and not option.startswith("strict_string_checks")]
        environment["ASAN_OPTIONS"] = ":".join(asan + ["detect_leaks=0"])
        self.home = home
        self.documents = os.path.join(home, "Documents")
        self.process = subprocess.Popen([program], env=environment, stdin=subprocess.PIPE)
        self.application = wait_for(self.find_application, "Kelvora on the accessibility bus")

    def find_application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for application in children_of(desktop):
            try:
                if application.get_process_id() == self.process.pid:
                    return application
            except Exception:
                pass
        if self.process.poll() is not None:
            raise SystemExit("Kelvora ended at its start (%s)" % self.process.returncode)
        return None

    def end(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(60)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    # Reading ---------------------------------------------------------------------------------

    def root(self):
        self.application.clear_cache()
        return self.application

    def find(self, role, name, inside=None):
        for node in walk(inside or self.root()):
            if role_of(node) == role and node.name == name:
                return node
        return None

    def find_all(self, role, inside=None):
        return [node for node in walk(inside or self.root()) if role_of(node) == role]

    def wait(self, role, name, inside=None, seconds=WAIT_SECONDS):
        return wait_for(lambda: self.find(role, name, inside), "%s %r" % (role, name), seconds)

    def wait_gone(self, role, name, seconds=WAIT_SECONDS):
        wait_for(lambda: self.find(role, name) is None, "%s %r to go" % (role, name), seconds)

    def focused(self):
        """The innermost control with the keyboard (a view hands its focus to a control inside
        it, and both read as focused)."""
        found = None
        for node in walk(self.root()):
            states = states_of(node)
            if not states.contains(pyatspi.STATE_FOCUSED):
                continue
            # A view that hands its focus on to a control reads as focused too.
            if role_of(node) not in ("list item", "table cell") and \
                    not states.contains(pyatspi.STATE_FOCUSABLE):
                continue
            # The current row of a list reads as focused while the list has the keyboard; a
            # row outside a list (a settings row) takes the keyboard itself.
            if role_of(node) in ("list item", "table cell") and \
                    role_of(node.parent) in ("list", "table") and \
                    not states_of(node.parent).contains(pyatspi.STATE_FOCUSED):
                continue
            found = node
        return found

    def has_focus(self, role, name):
        """Whether the keyboard is on the control with role and name (or on a row of it)."""
        node = self.focused()
        while node is not None and role_of(node) in ("list item", "table cell"):
            if node.name == name and role_of(node) == role:
                return True
            node = node.parent
        return node is not None and role_of(node) == role and node.name == name

    def wait_focused(self, role, name, seconds=WAIT_SECONDS):
        def holds():
            return self.focused() if self.has_focus(role, name) else None
        return wait_for(holds, "the keyboard on %s %r (it is on %s)" %
                        (role, name, describe(self.focused())), seconds)

    def tab_to(self, role, name, key="Tab"):
        """Presses key until the keyboard is on the control with role and name."""
        for _ in range(30):
            node = self.focused()
            if self.has_focus(role, name):
                return node
            in_text = node is not None and role_of(node) == "text" and \
                node.name == "Document contents"
            # Tab writes a tab in the text; Ctrl+Tab leaves it.
            self.keys("ctrl+Tab" if key == "Tab" and in_text else key)
            wait_for(lambda: self.focused() != node,
                     "the keyboard to move from %s" % describe(node), WAIT_SECONDS // 3)
        raise AssertionError("Tab never reaches %s %r" % (role, name))

    # Keys ------------------------------------------------------------------------------------

    def window_id(self):
        def search():
            result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                     str(self.process.pid)], stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, text=True)
            ids = result.stdout.split()
            return ids[-1] if ids else None
        return wait_for(search, "Kelvora's window on the X server")

    def keys(self, *names):
        subprocess.run(["xdotool", "key", "--window", self.window_id(), "--delay", "60"] +
                       list(names), check=True)

    def keys_to_focus(self, *names):
        """Keys as the keyboard gives them, to the window holding the X input focus (a popup
        menu, which takes the keyboard while it is open)."""
        subprocess.run(["xdotool", "key", "--delay", "60"] + list(names), check=True)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--window", self.window_id(), "--delay", "60", text],
                       check=True)

    # Leaving -----------------------------------------------------------------------------------

    def set_window_state(self, state):
        """Marks the window iconified (3) or normal (1) as a window manager does when the user
        minimises it and brings it back: this X server has no window manager, so the test does
        its part, the WM_STATE property the program follows."""
        xlib = ctypes.CDLL("libX11.so.6")
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XInternAtom.restype = ctypes.c_ulong
        xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        xlib.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                         ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                         ctypes.c_void_p, ctypes.c_int]
        xlib.XFlush.argtypes = [ctypes.c_void_p]
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        display = xlib.XOpenDisplay(None)
        if not display:
            raise AssertionError("the X server does not answer")
        try:
            atom = xlib.XInternAtom(display, b"WM_STATE", 0)
            data = (ctypes.c_long * 2)(state, 0)
            replace = 0
            xlib.XChangeProperty(display, int(self.window_id()), atom, atom, 32, replace,
                                 data, 2)
            xlib.XFlush(display)
        finally:
            xlib.XCloseDisplay(display)

    def leave_and_come_back(self):
        """The user minimises the window and brings it back."""
        self.set_window_state(3)
        # Behind the minimised window the lock comes.
        wait_for(lambda: self.find("password text", "Passcode"), "the lock as the window leaves")
        self.set_window_state(1)
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window_id()], check=False)


# The checks ------------------------------------------------------------------------------------


def check_names(kelvora, failures, screen):
    root = kelvora.root()
    if os.environ.get("KELVORA_SCREEN_READER_DUMP"):
        print("---- %s\n%s" % (screen, dump(root)), flush=True)
    unnamed = unnamed_controls(root)
    failures.check(not unnamed, "%s: controls without a name: %s" %
                   (screen, [describe(node) for node in unnamed]))
    doubled = doubly_named(root)
    failures.check(not doubled, "%s: controls named twice: %s" %
                   (screen, [describe(node) for node in doubled]))
    alike = named_alike(root)
    failures.check(not alike, "%s: controls of one role that share a name: %s" % (screen, alike))
    check_focus(kelvora, failures, screen)
    everything = list(walk(root, showing_only=False))
    failures.check(not any(node.name == "Hide Keyboard" for node in everything),
                   "%s: a hide-keyboard button is in the tree of a desktop window" % screen)


def check_focus(kelvora, failures, step):
    """Exactly one thing has the keyboard, and a screen reader hears that one, shown: no stale
    focus on rows, no view that hands its focus on reading as focused too."""
    def settled():
        focused = focused_objects(kelvora.root())
        return focused if one_focus(focused) and all(is_showing(node) for node in focused) \
            else None
    try:
        wait_for(settled, "one focused object", 10)
    except AssertionError:
        failures.check(False, "%s: one focused object, shown: %s" %
                       (step, [describe(node) for node in focused_objects(kelvora.root())]))


def check_document_browser(kelvora, failures):
    documents = kelvora.wait("list", "Documents")
    hello = kelvora.wait("list item", "Hello", documents)
    told = hello.description.split(", ")
    failures.check(len(told) == 3 and told[0].endswith(" bytes") and
                   "document" in told[1] and time.strftime("%Y") in told[2],
                   "the document row tells size, kind and date: %r" % hello.description)
    failures.check(hello.childCount == 0, "the document row is one item")
    # A row is pressed to open it, as Return does; a document's row opens its menu too; a place
    # is pressed to be browsed.
    failures.check(actions_of(hello) == ["Press", "ShowMenu"],
                   "the document row is pressed and has a menu: %s" % actions_of(hello))
    home = kelvora.find("list item", "Home")
    failures.check(home is not None and actions_of(home) == ["Press"],
                   "a place is pressed: %s" % (actions_of(home) if home else None))
    check_names(kelvora, failures, "document browser")
    # Read in the order they show, left to right and top to bottom, as Tab goes.
    shown = [(role_of(node), node.name) for node in walk(kelvora.root())]
    expected = [("push button", "Settings"), ("push button", "Enclosing Folder"),
                ("push button", "Create Document"), ("list", "Locations"),
                ("separator", "Locations Width"), ("list", "Documents")]
    failures.check([each for each in shown if each in expected] == expected,
                   "the document browser reads in the order it shows: %s" % shown)
    # The keyboard starts in the documents, on the first of them.
    kelvora.wait_focused("list", "Documents")
    failures.check(describe(kelvora.focused()) == describe(hello),
                   "the first document is the current row (%s)" % describe(kelvora.focused()))
    check_divider(kelvora, failures)
    return hello


def selected_text(node):
    """The text node's first selection, as a screen reader reads it."""
    reading = node.queryText()
    if reading.getNSelections() < 1:
        return None
    start, end = reading.getSelection(0)
    return reading.getText(start, end)


def extents(node):
    return node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)


def check_divider(kelvora, failures):
    """The divider between the places and the documents reads the places' width, and a screen
    reader moves it by setting that."""
    divider = kelvora.find("separator", "Locations Width")
    width = divider.queryValue().currentValue
    places = kelvora.find("list", "Locations")
    failures.check(abs(width - extents(places).width) <= 2,
                   "the divider reads the places' width: %s against %s" %
                   (width, extents(places).width))
    divider.queryValue().currentValue = width + 60
    wait_for(lambda: extents(kelvora.find("list", "Locations")).width >= width + 55,
             "the places to widen as the divider is moved")


def check_browser_settings(kelvora, failures):
    """Return on the bar's Settings opens the settings over the whole window: nothing of the
    browser under them is in the tree, and Close gives the keyboard back to the button."""
    kelvora.tab_to("push button", "Settings")
    kelvora.keys("Return")
    kelvora.wait("list item", "Fonts & Colors")
    everything = [describe(node) for node in walk(kelvora.root(), showing_only=False)
                  if node.name in ("Documents", "Locations", "Create Document", "Hello")]
    failures.check(not everything, "nothing under the settings is in the tree: %s" % everything)
    check_focus(kelvora, failures, "settings over the document browser")
    kelvora.tab_to("push button", "Close")
    kelvora.keys("Return")
    kelvora.wait_gone("list item", "Fonts & Colors")
    kelvora.wait_focused("push button", "Settings")
    check_focus(kelvora, failures, "settings closed over the document browser")


def open_hello(kelvora, failures, hello):
    kelvora.tab_to("list", "Documents")
    kelvora.keys("Return")
    kelvora.wait("text", "Document contents")
    kelvora.wait_focused("text", "Document contents")
    check_focus(kelvora, failures, "a document opened")


def check_scroll_to_top(kelvora, failures):
    """The strip along the top of the editor is a button a screen reader presses to bring the
    top of the text, and the title above it, back into sight."""
    text = kelvora.wait("text", "Document contents")
    pane = text.parent
    while pane is not None and \
            kelvora.find("push button", "Scroll Document to Top", pane) is None:
        pane = pane.parent
    strip = kelvora.find("push button", "Scroll Document to Top", pane)
    title = kelvora.find("text", "Document title", pane)
    kelvora.keys("ctrl+End", *(["Return"] * 60))
    wait_for(lambda: extents(title).y < 0, "the title to scroll away with the text")
    do_action(strip, "Press")
    wait_for(lambda: extents(title).y >= 0, "Scroll to Top to bring the title back")
    kelvora.wait_focused("text", "Document contents")


def check_live_word_count(kelvora, failures):
    """Turned on with its key, the live word count in the window's corner is a label a screen
    reader reads out in words."""
    kelvora.wait_focused("text", "Document contents")
    kelvora.keys("ctrl+alt+l", "ctrl+End", "space")

    def reading():
        for node in walk(kelvora.root()):
            if role_of(node) == "label" and node.description == "Live word count":
                return node.name
        return None
    name = wait_for(reading, "the live word count")
    failures.check(re.fullmatch(r"[\d,]+ words?, [\d,]+ characters?", name) is not None,
                   "the live word count reads %r" % name)
    kelvora.keys("BackSpace", "ctrl+alt+l")
    wait_for(lambda: reading() is None, "the live word count to go")


def check_row_menu(kelvora, failures):
    """The row menu opened from the keyboard is a menu of menu items, and its Delete deletes."""
    folder = kelvora.wait("list", "Folder contents")
    kelvora.wait("list item", "Tips & Tricks, document", folder)
    kelvora.tab_to("list", "Folder contents")
    kelvora.tab_to("list item", "Tips & Tricks, document", "Down")
    kelvora.keys("shift+F10")
    menu = wait_for(lambda: next((node for node in kelvora.find_all("popup menu") +
                                  kelvora.find_all("menu")), None), "the row menu")
    check_menu(menu, failures, "the row menu")
    check_focus(kelvora, failures, "the row menu open")
    remove = kelvora.find("menu item", "Delete", menu)
    failures.check(remove is not None, "the row menu offers Delete")
    do_action(remove, "Press")
    tips = os.path.join(kelvora.documents, "Tips & Tricks.txt")
    wait_for(lambda: not os.path.exists(tips), "Delete to remove the document")
    kelvora.wait_gone("list item", "Tips & Tricks, document")


def check_menu(menu, failures, which):
    items = [node for node in children_of(menu) if is_showing(node)]
    roles = {role_of(node) for node in items}
    failures.check(items and roles <= {"menu item", "separator"},
                   "%s holds menu items and separators only: %s" %
                   (which, [describe(node) for node in items]))
    for item in items:
        if role_of(item) == "menu item":
            failures.check(bool(item.name), "%s: an item without a title" % which)
            failures.check("Press" in actions_of(item),
                           "%s: %s can be pressed (%s)" % (which, describe(item),
                                                          actions_of(item)))
        else:
            failures.check(not item.name, "%s: a separator reads %r" % (which, item.name))


def check_alert(kelvora, failures):
    """The statistics come as an alert a screen reader reads out, its counts in it; the keyboard
    is on its OK, whose Return gives it back to the text."""
    kelvora.keys("ctrl+alt+5")
    alert = wait_for(lambda: next(iter(kelvora.find_all("alert")), None), "the statistics alert")
    counts = [node.name for node in walk(alert) if role_of(node) == "label"]
    failures.check(any("words" in count for count in counts),
                   "the alert holds the counts: %s" % counts)
    kelvora.wait_focused("push button", "OK")
    failures.check(kelvora.find("push button", "OK", alert) is not None,
                   "the focused OK is the alert's")
    check_focus(kelvora, failures, "an alert")
    kelvora.keys("Return")
    wait_for(lambda: not kelvora.find_all("alert"), "the alert to go")
    kelvora.wait_focused("text", "Document contents")
    check_focus(kelvora, failures, "an alert gone")


def check_notice(kelvora, failures):
    """Something happens while the user types (the settings mirror found damaged): the notice is
    announced once as an alert, the keyboard stays in the text, and F6 then Return answers it."""
    kelvora.wait_focused("text", "Document contents")
    contents = kelvora.find("text", "Document contents")
    kelvora.keys("End")
    log = EventLog(["object:state-changed:showing"])
    log.clear()
    kelvora.type("Before")
    mirror = os.path.join(kelvora.home, "Library", "Application Support", "kelvora", "Cloud",
                          "kelvora-defaults.json")
    with open(mirror, "wb") as damaged:
        damaged.write(b'{"SortByDefaultsKey": \x01 garbled')
    notice = kelvora.wait("alert", "Settings Damaged")
    kelvora.type(" after")
    log.pump(1.0)
    announced = [event for event in log.events
                 if event[0].startswith("object:state-changed:showing") and event[1] == "alert"
                 and event[2] == "Settings Damaged" and event[3] == 1]
    failures.check(len(announced) == 1, "the notice is announced once as an alert: %s" %
                   [event[:4] for event in log.events])
    log.end()
    failures.check(kelvora.has_focus("text", "Document contents"),
                   "the keyboard stays in the text as the notice comes")
    wait_for(lambda: "Before after" in contents.queryText().getText(0, -1),
             "the words typed as the notice came to be in the text")
    failures.check(kelvora.find("push button", "OK", notice) is not None, "the notice has its OK")
    kelvora.keys("F6")
    kelvora.wait_focused("push button", "OK")
    kelvora.keys("Return")
    kelvora.wait_gone("alert", "Settings Damaged")
    kelvora.wait_focused("text", "Document contents")
    check_focus(kelvora, failures, "a notice answered")


def check_title_menu(kelvora, failures):
    title = kelvora.wait("text", "Document title").parent
    button = kelvora.wait("push button", "Document Menu", title)
    do_action(button, "Press")
    menu = wait_for(lambda: next((node for node in kelvora.find_all("popup menu") +
                                  kelvora.find_all("menu")), None), "the title menu")
    check_menu(menu, failures, "the document title menu")
    check_focus(kelvora, failures, "the document title menu open")
    kelvora.keys("Escape")
    wait_for(lambda: not (kelvora.find_all("popup menu") + kelvora.find_all("menu")),
             "the title menu to close")
    kelvora.wait_focused("text", "Document contents")
    check_focus(kelvora, failures, "the document title menu closed")


def check_search_bar(kelvora, failures, pane, which):
    """The search bar of a pane opens from its Search button, its clear button is named and
    pressed through its action, and Escape closes it, the keyboard back where it was."""
    before = kelvora.focused()
    before_reading = (role_of(before), before.name) if before is not None else None
    do_action(kelvora.wait("push button", "Search Folder", pane), "Press")
    field = kelvora.wait_focused("text", "Search Folder")
    kelvora.type("hello")
    wait_for(lambda: field.queryText().getText(0, -1) == "hello", "the search to be typed")
    clear = wait_for(lambda: kelvora.find("push button", "Clear", field),
                     "%s: the search field's Clear button" % which)
    do_action(clear, "Press")
    wait_for(lambda: field.queryText().getText(0, -1) == "", "%s: Clear to empty the field" %
             which)
    check_names(kelvora, failures, which)
    kelvora.keys("Escape")
    kelvora.wait_gone("text", "Search Folder")
    if before_reading is not None:
        kelvora.wait_focused(*before_reading)


def check_document_search(kelvora, failures):
    title = kelvora.wait("text", "Document title").parent
    do_action(kelvora.wait("push button", "Search Document", title.parent), "Press")
    kelvora.wait_focused("text", "Search Document")
    bar = kelvora.wait("tool bar", "Search and Replace")
    failures.check(kelvora.find("text", "Replace", bar) is not None,
                   "the search bar's replace field is named")
    kelvora.type("Kelvora")
    # Return selects the match in the text; the field keeps the keyboard.
    kelvora.keys("Return")
    text = kelvora.find("text", "Document contents")
    wait_for(lambda: selected_text(text) == "Kelvora", "Return to select the match in the text")
    kelvora.wait_focused("text", "Search Document")
    check_focus(kelvora, failures, "a match found")
    replace = kelvora.find("text", "Replace", bar)
    # Tab goes on from the search field to the replace field, Shift+Tab back.
    kelvora.keys("Tab")
    kelvora.wait_focused("text", "Replace")
    kelvora.keys("shift+Tab")
    kelvora.wait_focused("text", "Search Document")
    kelvora.keys("Tab")
    kelvora.wait_focused("text", "Replace")
    kelvora.type("x")
    failures.check(kelvora.find("push button", "Clear", replace) is not None,
                   "the replace field's clear button is named")
    check_names(kelvora, failures, "document search")
    kelvora.keys("Escape")
    kelvora.wait_gone("tool bar", "Search and Replace")
    kelvora.wait_focused("text", "Document contents")
    failures.check(selected_text(text) == "Kelvora",
                   "the match stays selected in the text: %r" % selected_text(text))
    check_focus(kelvora, failures, "the document search closed")


SETTINGS_SCREENS = ["Dropbox", "Fonts & Colors", "TextExpander", "Advanced", "Help",
                    "Privacy Policy"]


def check_tab_stops(kelvora, failures, screen):
    """Tab goes round the controls of the screen and stops on nothing that does nothing (a plain
    panel under the rows)."""
    start = kelvora.focused()
    stops = []
    for _ in range(60):
        before = kelvora.focused()
        kelvora.keys("Tab")
        wait_for(lambda: kelvora.focused() is not None and kelvora.focused() != before,
                 "Tab to move on from %s" % describe(before), WAIT_SECONDS // 3)
        now = kelvora.focused()
        if now == start:
            break
        stops.append(now)
    plain = [describe(node) for node in stops if role_of(node) in ("filler", "panel")]
    failures.check(not plain, "%s: Tab stops on plain panels: %s" % (screen, plain))


def check_settings(kelvora, failures):
    """Every screen of the settings, opened from its row with the keys: the keyboard goes in,
    Tab stops on controls only, and Back gives the keyboard back to the row."""
    folder_pane = kelvora.wait("list", "Folder contents").parent.parent
    do_action(kelvora.wait("push button", "Settings", folder_pane), "Press")
    kelvora.wait("list item", "Fonts & Colors")
    check_names(kelvora, failures, "settings")
    check_tab_stops(kelvora, failures, "settings")
    for screen in SETTINGS_SCREENS:
        kelvora.tab_to("list item", screen)
        kelvora.keys("Return")
        kelvora.wait("push button", "Back")
        check_names(kelvora, failures, "settings: " + screen)
        check_rows_with_controls(kelvora, failures, "settings: " + screen)
        # The table under the rows is the same on every screen; one of them shows it.
        if screen == "Advanced":
            check_tab_stops(kelvora, failures, "settings: " + screen)
        if screen == "Fonts & Colors":
            check_font_lists(kelvora, failures)
            check_switch(kelvora, failures, "Tint Document Browser")
            check_switch_row(kelvora, failures, "Block Cursor")
            check_stepper(kelvora, failures, "Font Size")
        if screen == "Advanced":
            set_passcode(kelvora, failures)
        # Back comes before the screen's controls.
        kelvora.tab_to("push button", "Back", "shift+Tab")
        kelvora.keys("Return")
        kelvora.wait_focused("list item", screen)
        check_focus(kelvora, failures, "settings: back from " + screen)


def reads(kelvora, node, state):
    kelvora.root()
    return states_of(node).contains(state)


def check_font_list(kelvora, failures, fonts, which, opens_on_choice):
    """The rows of a font list read as items pressed as Return presses them, never toggled; the
    keyboard is on a row of the list (with opens_on_choice, the chosen row, which reads as
    selected and checked). Down and Return choose the next row: it reads as chosen, the one
    before no longer, and the keyboard stays on it."""
    rows = [node for node in children_of(fonts) if role_of(node) == "list item"]
    failures.check(len(rows) > 1, "%s: lists several fonts (%d)" % (which, len(rows)))
    odd = [describe(row) for row in rows if actions_of(row)[:1] != ["Press"] or
           "Toggle" in actions_of(row)]
    failures.check(not odd, "%s: rows that are not pressed: %s" % (which, odd))
    start = kelvora.wait_focused("list", fonts.name)
    failures.check(role_of(start) == "list item", "%s: the keyboard is on a row: %s" %
                   (which, describe(start)))
    if opens_on_choice:
        failures.check(reads(kelvora, start, pyatspi.STATE_SELECTED) and
                       reads(kelvora, start, pyatspi.STATE_CHECKED),
                       "%s: the keyboard is on the chosen row, read as selected and checked: %s"
                       % (which, describe(start)))
    check_names(kelvora, failures, which)
    kelvora.keys("Down")
    moved = wait_for(lambda: kelvora.focused() if kelvora.focused() != start else None,
                     "%s: Down to move the keyboard" % which)
    failures.check(not reads(kelvora, moved, pyatspi.STATE_SELECTED),
                   "%s: the arrow chooses nothing: %s" % (which, describe(moved)))
    kelvora.keys("Return")
    wait_for(lambda: reads(kelvora, moved, pyatspi.STATE_SELECTED) and
             reads(kelvora, moved, pyatspi.STATE_CHECKED),
             "%s: Return to choose %s" % (which, describe(moved)))
    failures.check(kelvora.focused().name == moved.name,
                   "%s: the keyboard stays on the row chosen: %s" %
                   (which, describe(kelvora.focused())))
    failures.check(not reads(kelvora, start, pyatspi.STATE_SELECTED) and
                   not reads(kelvora, start, pyatspi.STATE_CHECKED),
                   "%s: the row chosen before no longer reads as chosen: %s" %
                   (which, describe(start)))
    check_focus(kelvora, failures, which + ": a font chosen")
    return kelvora.focused()


def check_font_lists(kelvora, failures):
    """The Font row opens the family list; a family is chosen and its faces are opened through
    its row's actions; Back goes from the faces to the family's row and from the families to the
    Font row."""
    kelvora.tab_to("list item", "Font")
    kelvora.keys("Return")
    families = kelvora.wait("list", "Font")
    check_font_list(kelvora, failures, families, "font families", True)
    several = [row for row in children_of(families) if "ShowDetails" in actions_of(row) and
               not reads(kelvora, row, pyatspi.STATE_SELECTED)]
    if not failures.check(several, "font families: another family offers its faces"):
        return
    family = several[0]
    do_action(family, "Press")
    wait_for(lambda: reads(kelvora, family, pyatspi.STATE_SELECTED) and
             kelvora.has_focus("list item", family.name),
             "font families: Press to choose %s with the keyboard on it" % describe(family))
    do_action(family, "ShowDetails")
    faces = kelvora.wait("list", family.name + " Faces")
    kelvora.wait_focused("list", faces.name)
    check_font_list(kelvora, failures, faces, "font faces", False)
    kelvora.tab_to("push button", "Back", "shift+Tab")
    kelvora.keys("Return")
    kelvora.wait_focused("list item", family.name)
    check_focus(kelvora, failures, "font families: back from the faces")
    kelvora.tab_to("push button", "Back", "shift+Tab")
    kelvora.keys("Return")
    kelvora.wait_focused("list item", "Font")
    check_focus(kelvora, failures, "settings: back from the font families")


def check_switch(kelvora, failures, name):
    switch = kelvora.wait("check box", name)
    was = states_of(switch).contains(pyatspi.STATE_CHECKED)
    do_action(switch, "Toggle")
    wait_for(lambda: states_of(kelvora.find("check box", name)).contains(pyatspi.STATE_CHECKED)
             != was, "%s to flip" % name)


CONTROLS = ("check box", "spin button", "slider", "text", "password text")


def control_of(row):
    return next((child for child in walk(row) if child != row and role_of(child) in CONTROLS),
                None)


def check_rows_with_controls(kelvora, failures, screen):
    """A row that holds a control offers only what does something: its press turns its switch
    while the switch can be turned; a row with a stepper, a slider or a field offers no press,
    and no row is toggled."""
    wrong = []
    for row in kelvora.find_all("list item"):
        if role_of(row.parent) == "list":
            continue
        control = control_of(row)
        if control is None:
            continue
        turns = role_of(control) == "check box" and \
            states_of(control).contains(pyatspi.STATE_ENABLED)
        if actions_of(row) != (["Press"] if turns else []):
            wrong.append("%s holding %s: %s" % (describe(row), describe(control),
                                                actions_of(row)))
    failures.check(not wrong, "%s: rows whose actions are not their control's: %s" %
                   (screen, wrong))


def check_switch_row(kelvora, failures, name):
    """Pressing a switch's row turns the switch, and again turns it back."""
    for _ in range(2):
        switch = kelvora.wait("check box", name)
        was = states_of(switch).contains(pyatspi.STATE_CHECKED)
        row = switch
        while row is not None and role_of(row) != "list item":
            row = row.parent
        if not failures.check(row is not None and row.name == name,
                              "%s: the switch is in its row (%s)" % (name, describe(row))):
            return
        do_action(row, "Press")
        wait_for(lambda: states_of(kelvora.find("check box", name)).contains(
            pyatspi.STATE_CHECKED) != was, "%s: its row's press to turn it" % name)


def check_stepper(kelvora, failures, name):
    """A stepper reads as a spin button with its value; the value interface and the arrow keys
    change it, and the setting keeps what they set."""
    stepper = kelvora.wait("spin button", name)
    value = stepper.queryValue()
    start = value.currentValue
    failures.check(value.minimumValue < start < value.maximumValue and
                   value.minimumIncrement > 0,
                   "%s reads its value within its limits: %s in [%s, %s]" %
                   (name, start, value.minimumValue, value.maximumValue))
    value.currentValue = start + 2
    wait_for(lambda: kelvora.find("spin button", name).queryValue().currentValue == start + 2,
             "%s to take the value set" % name)
    kelvora.tab_to("spin button", name)
    kelvora.keys("Up")
    wait_for(lambda: kelvora.find("spin button", name).queryValue().currentValue == start + 3,
             "%s to step up with the arrow" % name)
    # The arrows step it; Tab goes on past its minus and plus.
    kelvora.keys("Tab")
    wait_for(lambda: not kelvora.has_focus("spin button", name), "Tab to leave " + name)
    failures.check(role_of(kelvora.focused().parent) != "spin button",
                   "Tab stops on a button inside %s" % name)
    do_action(kelvora.wait("push button", "Back"), "Press")
    do_action(kelvora.wait("list item", "Fonts & Colors"), "Press")
    kelvora.wait("push button", "Back")
    failures.check(kelvora.wait("spin button", name).queryValue().currentValue == start + 3,
                   "%s keeps the value set" % name)


def set_passcode(kelvora, failures):
    do_action(kelvora.wait("check box", "Passcode"), "Toggle")
    kelvora.wait_focused("password text", "Passcode")
    kelvora.type(PASSCODE)
    wait_for(lambda: kelvora.find("label", "Re-enter your passcode"), "the passcode again")
    kelvora.type(PASSCODE)
    wait_for(lambda: states_of(kelvora.find("check box", "Passcode")).contains(
        pyatspi.STATE_CHECKED), "the passcode to be set")
    kelvora.wait_gone("password text", "Passcode")
    # The keyboard is back in the settings, on something shown.
    wait_for(kelvora.focused, "the keyboard somewhere once the passcode is set")
    check_focus(kelvora, failures, "a passcode set")


class EventLog:
    """The accessibility events a screen reader gets, of the kinds asked for, as they come."""

    def __init__(self, kinds):
        self.events = []
        self.kinds = kinds
        for kind in kinds:
            pyatspi.Registry.registerEventListener(self.record, kind)

    def record(self, event):
        try:
            self.events.append((event.type, role_of(event.source), event.source.name,
                                event.detail1, event.any_data))
        except Exception:
            pass

    def pump(self, seconds=0.5):
        deadline = time.monotonic() + seconds
        context = GLib.MainContext.default()
        while time.monotonic() < deadline:
            while context.iteration(False):
                pass
            time.sleep(0.02)

    def clear(self):
        self.pump(0.2)
        self.events = []

    def end(self):
        for kind in self.kinds:
            pyatspi.Registry.deregisterEventListener(self.record, kind)


FIRST_OBJECT = 2 ** 31  # the number Qt gives its first accessible object, then one more each


class ByPath:
    """An accessibility client that asks the program's objects by their paths on the
    accessibility bus, with no need of the tree."""

    def __init__(self, kelvora):
        address = subprocess.run(
            ["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
             "/org/a11y/bus", "org.a11y.Bus.GetAddress"], stdout=subprocess.PIPE,
            text=True).stdout.strip()
        self.bus = dbus.bus.BusConnection(address)
        daemon = self.bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
        names = [name for name in daemon.ListNames(dbus_interface="org.freedesktop.DBus")
                 if name.startswith(":")]
        self.owner = next((name for name in names
                           if daemon.GetConnectionUnixProcessID(
                               name, dbus_interface="org.freedesktop.DBus")
                           == kelvora.process.pid), None)

    def call(self, number, interface, method, *arguments):
        """The answer of object number, or None when it refuses."""
        if self.owner is None:
            return None
        node = self.bus.get_object(self.owner, "/org/a11y/atspi/accessible/%d" % number,
                                   introspect=False)
        try:
            return node.get_dbus_method(method, interface)(*arguments)
        except dbus.exceptions.DBusException:
            return None

    def texts(self, last):
        """The names and texts of every object up to number last."""
        found = []
        for number in range(FIRST_OBJECT, last + 1):
            for interface, method, arguments in (
                    ("org.a11y.atspi.Text", "GetText", (0, -1)),
                    ("org.freedesktop.DBus.Properties", "Get", ("org.a11y.atspi.Accessible",
                                                                "Name"))):
                answer = self.call(number, interface, method, *arguments)
                if answer is not None:
                    found.append(str(answer))
        return found


def number_of(node):
    return int(node.path.rsplit("/", 1)[-1])


def newest_number(kelvora):
    """The highest number among the objects in the tree now: objects made after it are made
    later."""
    return max([number_of(node) for node in walk(kelvora.root(), showing_only=False)
                if node.path.rsplit("/", 1)[-1].isdigit()] or [FIRST_OBJECT])


def texts_reached_by_path(kelvora, count=6000):
    """What an accessibility client reads from the program's objects when it asks for them by
    their paths, one after the other, with no need of the tree: names and texts."""
    return ByPath(kelvora).texts(max(FIRST_OBJECT + count, newest_number(kelvora) + 500))


def check_lock(kelvora, failures):
    """Launched with a passcode and the document last open: the lock is all there is, even to a
    client that asks for objects by their paths; what is typed is in no event; a wrong passcode
    is announced as an alert; the right one gives the window back."""
    kelvora.wait_focused("password text", "Passcode")
    check_names(kelvora, failures, "lock")
    everything = list(walk(kelvora.root(), showing_only=False))
    behind = [describe(node) for node in everything
              if node.name in ("Documents", "Folder contents", "Document contents", "Settings",
                               "Hello", "Hello, document", "Create Document")]
    failures.check(not behind, "nothing behind the lock is in the tree: %s" % behind)
    reached = texts_reached_by_path(kelvora)
    failures.check(reached, "objects are reached by their paths")
    leaked = [text for text in reached if "welcome to Kelvora" in text or text == "Hello"]
    failures.check(not leaked, "no document text is reached by path behind the lock: %s" %
                   leaked[:3])
    log = EventLog(["object:text-changed", "object:state-changed:showing"])
    log.clear()
    kelvora.type("0987")
    wait_for(lambda: kelvora.find("password text", "Passcode").description ==
             "Wrong passcode. Try again.", "the wrong passcode to be told")
    log.pump(1.0)
    announced = [event for event in log.events
                 if event[0].startswith("object:state-changed:showing") and event[1] == "alert"
                 and event[2] == "Wrong passcode. Try again." and event[3] == 1]
    failures.check(announced, "the wrong passcode is announced as an alert: %s" %
                   [event[:4] for event in log.events])
    digits = [event for event in log.events if event[0].startswith("object:text-changed") and
              any(character.isdigit() for character in str(event[4]))]
    failures.check(not digits, "no event carries what was typed: %s" % digits)
    log.end()
    kelvora.type(PASSCODE)
    kelvora.wait_gone("password text", "Passcode")
    wait_for(lambda: kelvora.find("list", "Documents") or kelvora.find("list", "Folder contents"),
             "the window to come back from the lock")
    wait_for(kelvora.focused, "the keyboard somewhere once the lock has gone")
    check_focus(kelvora, failures, "the lock gone")


def check_second_window(kelvora, failures):
    """With the keys alone, from the document browser the window starts on: a document's menu,
    its Open in a New Window, and the words typed next in the second window's text."""
    kelvora.wait("list item", "Tips & Tricks")
    kelvora.wait_focused("list", "Documents")
    kelvora.keys("Down")
    kelvora.wait_focused("list item", "Tips & Tricks")
    check_focus(kelvora, failures, "the second document current")
    # Qt keeps a popup menu out of the application's tree (a screen reader hears it through its
    # focus events): the menu is worked blind, Open then Open in a New Window.
    kelvora.keys("shift+F10")
    time.sleep(1)
    kelvora.keys_to_focus("Down", "Down", "Return")
    wait_for(lambda: len(kelvora.find_all("frame")) == 2, "a second window")
    second = kelvora.find_all("frame")[-1]
    text = kelvora.wait("text", "Document contents", second)
    kelvora.wait_focused("text", "Document contents")
    failures.check(kelvora.focused() == text,
                   "the keyboard is in the second window's text: %s" % describe(kelvora.focused()))
    check_focus(kelvora, failures, "a second window")
    check_names(kelvora, failures, "a second window")
    kelvora.type("Second ")
    tips = os.path.join(kelvora.documents, "Tips & Tricks.txt")
    wait_for(lambda: open(tips, encoding="utf-8").read().startswith("Second "),
             "the words typed to be saved in the document")
    wait_for(lambda: any("welcome to Kelvora" in text for text in texts_reached_by_path(kelvora)),
             "the document to be loaded once unlocked", 60)


def check_biometric_settings(program, failures, homes):
    """Where biometrics can be used, the lock's settings screen with the keys and as a screen
    reader works it: its rows are pressed, never toggled; the keyboard is on its first row, the
    arrows move it; the passcode set through the Set Passcode row makes the switch's row
    pressable, and its press turns the switch; Back gives the keyboard to the row that opened
    the screen."""
    home = tempfile.mkdtemp(prefix="kelvora-screenreader-")
    homes.append(home)
    kelvora = Kelvora(program, home, {"KELVORA_BIOMETRICS": "touchid"})
    opener = "Passcode & Touch ID"
    try:
        kelvora.wait("list item", "Hello")
        kelvora.tab_to("push button", "Settings")
        kelvora.keys("Return")
        kelvora.wait("list item", "Advanced")
        kelvora.tab_to("list item", "Advanced")
        kelvora.keys("Return")
        kelvora.wait("list item", opener)
        kelvora.tab_to("list item", opener)
        kelvora.keys("Return")
        kelvora.wait_focused("list item", "Set Passcode")
        check_names(kelvora, failures, "lock settings")
        check_rows_with_controls(kelvora, failures, "lock settings")
        for name in ("Set Passcode", "Delete Passcode"):
            row = kelvora.wait("list item", name)
            failures.check(actions_of(row)[:1] == ["Press"] and "Toggle" not in actions_of(row),
                           "lock settings: %s is pressed, not toggled: %s" %
                           (name, actions_of(row)))
        failures.check(actions_of(kelvora.wait("list item", "Use Touch ID")) == [],
                       "lock settings: the switch's row offers nothing while there is no "
                       "passcode")
        kelvora.keys("Down")
        kelvora.wait_focused("list item", "Delete Passcode")
        check_focus(kelvora, failures, "lock settings: Down")
        kelvora.keys("Up")
        kelvora.wait_focused("list item", "Set Passcode")
        check_focus(kelvora, failures, "lock settings: Up")

        do_action(kelvora.wait("list item", "Set Passcode"), "Press")
        field = wait_for(lambda: kelvora.focused() if role_of(kelvora.focused()) ==
                         "password text" else None, "the keyboard in the new passcode's field")
        check_names(kelvora, failures, "lock settings: a new passcode")
        for _ in range(2):
            kelvora.type(PASSCODE)
            kelvora.keys("Return")
        wait_for(lambda: actions_of(kelvora.find("list item", "Use Touch ID")) == ["Press"],
                 "the switch's row to be pressed once the passcode is set (the field: %s)" %
                 describe(field))
        kelvora.wait_focused("list item", "Set Passcode")
        check_focus(kelvora, failures, "lock settings: a passcode set")
        check_rows_with_controls(kelvora, failures, "lock settings: a passcode set")
        check_switch_row(kelvora, failures, "Use Touch ID")

        kelvora.tab_to("push button", "Back", "shift+Tab")
        kelvora.keys("Return")
        kelvora.wait_focused("list item", opener)
        check_focus(kelvora, failures, "settings: back from the lock settings")
    finally:
        kelvora.end()


def check_readme_sync(program, failures, homes):
    """The README's walk-through of sync against the local emulator, on a fresh home, with the
    keys: the Dropbox settings show the linked folder, /Pennrow, and the synced file types;
    linking (the browser given the emulator's page comes straight back) brings the documents up
    and the keyboard back; a file put on the server in /Pennrow comes down when a document is
    opened, and not before, while the window sits; the rows read as they sync."""
    sys.path.insert(0, EMULATOR_FOLDER)
    from emulator_process import EmulatorProcess
    with EmulatorProcess(app_key="kelvora-local") as emulator:
        home = tempfile.mkdtemp(prefix="kelvora-screenreader-")
        homes.append(home)
        # The browser: it follows the page, which sends it back to Kelvora.
        browser = os.path.join(home, "browser")
        with open(browser, "w") as script:
            script.write("#!/bin/sh\nexec /usr/bin/python3 -c 'import sys, urllib.request; "
                         "urllib.request.urlopen(sys.argv[1]).read()' \"$1\"\n")
        os.chmod(browser, 0o700)
        kelvora = Kelvora(program, home, {
            "KELVORA_DROPBOX_API_URL": emulator.urls["api"],
            "KELVORA_DROPBOX_CONTENT_URL": emulator.urls["content"],
            "KELVORA_DROPBOX_AUTH_URL": emulator.urls["auth"],
            "KELVORA_DROPBOX_APP_KEY": "kelvora-local",
            "BROWSER": browser,
            # xdg-open, where there is one, takes BROWSER outside a desktop session.
            "XDG_CURRENT_DESKTOP": None, "DESKTOP_SESSION": None, "KDE_FULL_SESSION": None,
            "GNOME_DESKTOP_SESSION_ID": None,
        })
        try:
            kelvora.wait("list item", "Hello")
            kelvora.tab_to("push button", "Settings")
            kelvora.keys("Return")
            kelvora.wait("list item", "Dropbox")
            kelvora.tab_to("list item", "Dropbox")
            kelvora.keys("Return")
            link = kelvora.wait("list item", "Link to Dropbox Account")
            readings = {name: kelvora.find("text", name).queryText().getText(0, -1)
                        for name in ("Link Folder", "Sync File Types")}
            failures.check(readings == {"Link Folder": "/Pennrow",
                                        "Sync File Types": "css,ft,html,brindle,txt,xml"},
                           "the Dropbox settings read as the README says: %s" % readings)
            kelvora.tab_to("list item", link.name)
            kelvora.keys("Return")
            kelvora.wait("list item", "Dropbox Status")
            wait_for(lambda: kelvora.focused(), "the keyboard somewhere once linked")
            check_focus(kelvora, failures, "linked")
            tree = lambda: {entry["path_display"] for entry in emulator.tree()}
            wait_for(lambda: "/Pennrow/Hello.txt" in tree(), "the documents to go up to /Pennrow")
            kelvora.keys("Escape")
            kelvora.wait_gone("list item", "Dropbox Status")

            emulator.put_file("/Pennrow/notes.txt", b"Written on the server\n")
            put = time.time()
            kelvora.tab_to("list", "Documents")
            kelvora.keys("Home")
            opened = time.time()
            kelvora.keys("Return")
            kelvora.wait_focused("text", "Document contents")
            notes = os.path.join(kelvora.documents, "notes.txt")
            wait_for(lambda: os.path.exists(notes), "notes.txt to come down")
            kelvora.wait("list item", "notes, document")
            check_focus(kelvora, failures, "a document opened after a sync")
            listed = [entry for entry in emulator.log()
                      if entry["route"] == "files/list_folder" and put <= entry["started"]]
            failures.check(listed and all(entry["started"] >= opened for entry in listed),
                           "the folder is listed once the document is opened, not before: %s" %
                           [entry["started"] - put for entry in listed])
        finally:
            kelvora.end()


def lock_over_document(kelvora, failures, editor, where):
    """The user leaves the window and comes back to the lock, the document loaded behind it in
    the editor whose object is number editor: a client that learned that object's path before
    reads nothing of the document and cannot write into it, and neither can one that asks every
    object by its path; the document's file stays as it was."""
    hello = os.path.join(kelvora.documents, "Hello.txt")
    with open(hello, encoding="utf-8") as file:
        saved = file.read()
    client = ByPath(kelvora)
    failures.check("welcome to Kelvora" in str(client.call(editor, "org.a11y.atspi.Text",
                                                          "GetText", 0, -1)),
                   "%s: the document's text is read by its path before the lock" % where)
    kelvora.leave_and_come_back()
    kelvora.wait_focused("password text", "Passcode")
    failures.check(client.call(editor, "org.a11y.atspi.Text", "GetText", 0, -1) is None,
                   "%s: behind the lock the document's object answers nothing by its path" %
                   where)
    written = client.call(editor, "org.a11y.atspi.EditableText", "SetTextContents",
                          "Written behind the lock")
    failures.check(written is None,
                   "%s: behind the lock the document takes no text by its path" % where)
    reached = client.texts(newest_number(kelvora) + 500)
    leaked = [text for text in reached if "welcome to Kelvora" in text or text == "Hello" or
              "Written behind the lock" in text]
    failures.check(not leaked, "%s: no document text is reached by path behind the lock: %s" %
                   (where, leaked[:3]))
    kelvora.type(PASSCODE)
    kelvora.wait_gone("password text", "Passcode")
    with open(hello, encoding="utf-8") as file:
        failures.check(file.read() == saved, "%s: the document's file is as it was" % where)


def check_lock_over_open_document(kelvora, failures):
    """The lock comes over the document twice: loaded behind the document browser the window
    came back to, then open in the editor. Unlocked, the editor shows it as it was, and reads it
    out again."""
    client = ByPath(kelvora)

    def loaded_editor():
        return next((number for number in range(FIRST_OBJECT, newest_number(kelvora) + 500)
                     if "welcome to Kelvora" in str(client.call(
                         number, "org.a11y.atspi.Text", "GetText", 0, -1))), None)

    editor = wait_for(loaded_editor, "the document loaded behind the browser once unlocked", 60)
    lock_over_document(kelvora, failures, editor, "behind the document browser")
    do_action(kelvora.wait("list item", "Hello", kelvora.wait("list", "Documents")), "Press")
    contents = kelvora.wait("text", "Document contents")
    lock_over_document(kelvora, failures, number_of(contents), "in the editor")
    contents = kelvora.wait("text", "Document contents")
    shown = contents.queryText().getText(0, -1)
    failures.check("welcome to Kelvora" in shown and "Written behind the lock" not in shown,
                   "the editor shows the document as it was")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if os.environ.get("KELVORA_SCREEN_READER_SESSION") != "1":
        # A session bus of its own, and with it an accessibility bus no other program shares.
        runner = shutil.which("dbus-run-session")
        if not runner:
            skip("dbus-run-session is not installed")
        os.environ["KELVORA_SCREEN_READER_SESSION"] = "1"
        os.execv(runner, [runner, "--", sys.executable] + sys.argv)
    program = sys.argv[1]
    session = Session()
    failures = Failures()
    home = tempfile.mkdtemp(prefix="kelvora-screenreader-")
    homes = [home]
    kelvora = None
    try:
        session.start()
        kelvora = Kelvora(program, home)
        hello = check_document_browser(kelvora, failures)
        check_browser_settings(kelvora, failures)
        open_hello(kelvora, failures, hello)
        check_names(kelvora, failures, "editor")
        check_scroll_to_top(kelvora, failures)
        check_live_word_count(kelvora, failures)
        check_alert(kelvora, failures)
        check_title_menu(kelvora, failures)
        check_row_menu(kelvora, failures)
        check_document_search(kelvora, failures)
        check_notice(kelvora, failures)
        folder_pane = kelvora.wait("list", "Folder contents").parent.parent
        check_search_bar(kelvora, failures, folder_pane, "folder search")
        check_settings(kelvora, failures)
        kelvora.end()
        kelvora = Kelvora(program, home)
        check_lock(kelvora, failures)
        check_lock_over_open_document(kelvora, failures)
        kelvora.end()
        home = tempfile.mkdtemp(prefix="kelvora-screenreader-")
        homes.append(home)
        kelvora = Kelvora(program, home)
        check_second_window(kelvora, failures)
        kelvora.end()
        kelvora = None
        check_biometric_settings(program, failures, homes)
        check_readme_sync(program, failures, homes)
    except (AssertionError, Exception) as error:
        traceback.print_exc()
        failures.check(False, str(error))
        if kelvora is not None:
            try:
                print(dump(kelvora.root()))
            except Exception:
                pass
    finally:
        if kelvora is not None:
            kelvora.end()
        session.stop()
        for each in homes:
            shutil.rmtree(each, ignore_errors=True)
    if failures.messages:
        print("%d failed checks" % len(failures.messages))
        return 1
    print("PASSED")
    return 0


if __name__ == "__main__":
    sys.exit(main())
