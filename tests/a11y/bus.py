"""Reads and drives a program through the accessibility bus, as a screen reader does.

Run inside tests/a11y/on-bus. Nothing here waits a fixed time for the program:
every step polls the tree until what it waits for is there, up to a generous
limit (the program may run several times slower under the sanitizers on a
busy machine).
"""
import json
import os
import subprocess
import sys
import threading
import time
import traceback

import pyatspi
from gi.repository import GLib

# Seconds a step may wait for the program; ample on a loaded machine.
PATIENCE = float(os.environ.get("NORVELLE_BUS_PATIENCE", "180"))

# A call that the program does not answer in time fails: long enough for a
# program under the sanitizers, short of hanging the test for ever.
pyatspi.setTimeout(60000, 60000)


class Failure(AssertionError):
    pass


def wait_for(condition, what, patience=None):
    """Polls condition() until it gives a true value and returns that value.

    A program changing under the reader (an object gone between two calls)
    only means: not yet.
    """
    deadline = time.monotonic() + (PATIENCE if patience is None else patience)
    last_error = None
    while True:
        if Program.current is not None:
            Program.current.check_alive()
        try:
            value = condition()
            if value:
                return value
        except Exception as error:  # the bus's errors have no common type
            last_error = error
        if time.monotonic() > deadline:
            detail = " (last error: %s)" % last_error if last_error else ""
            raise Failure("timed out waiting for %s%s" % (what, detail))
        time.sleep(0.05)


def check(condition, message):
    if not condition:
        raise Failure(message)


# --- reading the tree ---------------------------------------------------

def role(node):
    return node.getRoleName()


def name(node):
    return node.name or ""


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def selected(node):
    return node.getState().contains(pyatspi.STATE_SELECTED)


def extents(node):
    """Where the object is on the screen: x, y, width, height."""
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def children(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child


def gone(node):
    """The object no longer shows, or no longer is."""
    try:
        return not showing(node)
    except Exception:
        return True


def walk(node, only_showing=True):
    """Every object under node, node first, in the order a reader meets them."""
    yield node
    for child in children(node):
        if only_showing and not showing(child):
            continue
        yield from walk(child, only_showing)


def find_all(root, role_name, name_text=None, exact=True, only_showing=True):
    def named(node):
        if name_text is None:
            return True
        return name(node) == name_text if exact else name_text in name(node)
    return [n for n in walk(root, only_showing) if role(n) == role_name and named(n)]


def find(root, role_name, name_text=None, exact=True, only_showing=True):
    """The first object of the role with the name, waiting until there is one."""
    what = "%s %r" % (role_name, name_text)
    return wait_for(lambda: next(iter(find_all(root, role_name, name_text, exact, only_showing)), None), what)


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def do(node, action_name="Press"):
    """Does the object's action as a reader does (what a reader offers as pressing)."""
    names = actions(node)
    check(action_name in names, "%s %r offers %s, not %s" % (role(node), name(node), names, action_name))
    node.queryAction().doAction(names.index(action_name))


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def set_text(node, value):
    check(editable_text(node), "%s %r takes no text" % (role(node), name(node)))
    node.queryEditableText().setTextContents(value)


def editable_text(node):
    try:
        node.queryEditableText()
        return True
    except NotImplementedError:
        return False


def description(node):
    return node.description or ""


def inside(node, area):
    """Some of the object lies within the area (x, y, width, height)."""
    x, y, w, h = extents(node)
    ax, ay, aw, ah = area
    return w > 0 and h > 0 and x < ax + aw and ax < x + w and y < ay + ah and ay < y + h


def scrolling_ancestor(node):
    """The nearest ancestor that shows a scroll bar beside the branch of node."""
    while node.parent is not None:
        branch, node = node, node.parent
        for sibling in children(node):
            if sibling != branch and any(role(n) == "scroll bar" for n in walk(sibling)):
                return node
    return None


def overlap(area, other):
    """The part two areas (x, y, width, height) have in common."""
    x, y = max(area[0], other[0]), max(area[1], other[1])
    right, bottom = min(area[0] + area[2], other[0] + other[2]), min(area[1] + area[3], other[1] + other[3])
    return x, y, max(0, right - x), max(0, bottom - y)


def seen_area(node, window):
    """The part of the window that the areas which scroll around the object let through."""
    area = extents(window)
    holder = scrolling_ancestor(node)
    while holder is not None:
        area = overlap(area, extents(holder))
        holder = scrolling_ancestor(holder)
    return area


# What a reader reads its value from: told to show only while it is in view.
VALUE_ROLES = ("text", "password text", "progress bar")


def misplaced(window, roles=VALUE_ROLES):
    """The objects of the roles in the window that say they show while
    none of them is in view, or the other way round (a hidden one has no
    place at all)."""
    wrong = []
    for node in walk(window, only_showing=False):
        if role(node) in roles:
            area = seen_area(node, window)
            if showing(node) != inside(node, area):
                wrong.append("%s %r at %s in %s says it %s" % (role(node), name(node), extents(node), area,
                                                               "shows" if showing(node) else "does not show"))
    return wrong


def grab_focus(node):
    """Gives the object the focus as a reader does, not as a key does."""
    check(node.queryComponent().grabFocus(), "%s %r did not take the focus" % (role(node), name(node)))


def press_key(keysym):
    """A key pressed and released on the keyboard, as the person presses it."""
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


TAB = 0xff09
RETURN = 0xff0d
ESCAPE = 0xff1b
SPACE = 0x20

# The modifiers a key is pressed with (X's masks).
SHIFT = 1
CONTROL = 4


def press_key_with(keysym, modifiers):
    """A key pressed and released while the modifiers are held."""
    pyatspi.Registry.generateKeyboardEvent(modifiers, None, pyatspi.KEY_LOCKMODIFIERS)
    try:
        press_key(keysym)
    finally:
        pyatspi.Registry.generateKeyboardEvent(modifiers, None, pyatspi.KEY_UNLOCKMODIFIERS)


def has_focus(node):
    return node.getState().contains(pyatspi.STATE_FOCUSED)


def turn_wheel(node, down=True):
    """One notch of the mouse's wheel over the middle of the object, as a
    person turns it."""
    x, y, w, h = extents(node)
    pyatspi.Registry.generateMouseEvent(x + w // 2, y + h // 2, "b5c" if down else "b4c")


def program_x_window(program):
    """The X window of the program that shows (its one window: a dialog of
    the kit is a window of its own, shown over it)."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.process.pid)],
                           capture_output=True, text=True).stdout.split()
    check(len(found) == 1, "the program shows the X windows %s, not one" % found)
    return found[0]


def keys_back(program, window):
    """The program's window takes the keyboard again, as the desktop gives
    it back once a window over it has closed or when a person comes back to
    it. (The private screen has no window manager to give it.)"""
    subprocess.run(["xdotool", "windowfocus", "--sync", program_x_window(program)], check=True)
    wait_for(lambda: window.getState().contains(pyatspi.STATE_ACTIVE), "the window to take the keys again")


def keys_elsewhere_and_back(program, window):
    """The program's window loses the keyboard to the screen and takes it
    again, as when a person works in another program for a while and comes
    back."""
    root = subprocess.run(["xdotool", "search", "--maxdepth", "0", ""], capture_output=True, text=True).stdout.split()
    check(len(root) == 1, "the screen has the root windows %s" % root)
    subprocess.run(["xdotool", "windowfocus", "--sync", root[0]], check=True)
    wait_for(lambda: not window.getState().contains(pyatspi.STATE_ACTIVE), "the window to lose the keys")
    keys_back(program, window)


# --- grids of tiles ------------------------------------------------------

# The role of a grid of tiles (the products): a section of push buttons,
# not a list, so that a reader coming into it does not first count every
# tile, thousands of them in a shop's catalogue.
GRID = "section"


# --- tables -------------------------------------------------------------

def table_rows(table):
    """The table's cells row by row, through its table interface."""
    cells = table.queryTable()
    return [[cells.getAccessibleAt(r, c) for c in range(cells.nColumns)] for r in range(cells.nRows)]


def row_button(root, action, row):
    """The button of a kit table's row that does the action to the row
    named first ("تعديل: شاي، 2.50 ج" for the row "شاي"), in view or not."""
    return find(root, "push button", "%s: %s، " % (action, row), exact=False, only_showing=False)


def column_titles(table):
    cells = table.queryTable()
    return [name(cells.getColumnHeader(c)) for c in range(cells.nColumns)]


def ask_every_cell(table):
    """Asks where each cell of the table stands and what it spans, as Orca
    asks: by the cell's number among the table's children (which counts the
    headers, so the bridge's reckoning runs past the last row), and by row
    and column."""
    cells = table.queryTable()
    for number, child in enumerate(children(table)):
        cells.getRowColumnExtentsAtIndex(number)
        if role(child) == "table cell":  # the bridge refuses the rest for a header
            cells.getRowAtIndex(number)
            cells.getColumnAtIndex(number)
    for r in range(cells.nRows):
        for c in range(cells.nColumns):
            cells.getIndexAt(r, c)
            cells.getRowExtentAt(r, c)
            cells.getColumnExtentAt(r, c)
            cells.isSelected(r, c)


# --- drop-downs ---------------------------------------------------------

def entries(drop_down):
    return list(children(drop_down))


def chosen(drop_down):
    """The names of the drop-down's selected entries: the one it shows."""
    return [name(entry) for entry in children(drop_down) if selected(entry)]


def choose(drop_down, text):
    """Presses the drop-down's entry that starts with the text, as a reader
    does; gives the entry's whole text."""
    entry = wait_for(lambda: next((e for e in children(drop_down) if name(e).startswith(text)), None),
                     "the entry %r" % text)
    do(entry)
    return name(entry)


def table_place(node):
    """Where a reader's table puts the object: its row and column, and the
    spans the toolkit's bridge works out from its number alone."""
    cells = node.parent.queryTable()
    number = node.getIndexInParent()
    return cells.getRowAtIndex(number), cells.getColumnAtIndex(number), cells.getRowColumnExtentsAtIndex(number)


def table_outline(node):
    cells = node.queryTable()
    return cells.nRows, cells.nColumns, [name(cells.getColumnHeader(c)) for c in range(cells.nColumns)]


def describe(node):
    """Asks all a reader asks of an object to speak it; what it does not
    offer is left out."""
    parts = []
    for read in (role, name, description, lambda n: n.getState().getStates(), actions, text_of,
                 lambda n: n.queryComponent().getExtents(pyatspi.DESKTOP_COORDS),
                 lambda n: n.getRelationSet(), lambda n: n.getIndexInParent(), table_outline, table_place):
        try:
            parts.append(read(node))
        except Exception:
            parts.append(None)
    return parts


# --- the stock page ---------------------------------------------------------

PURCHASE_DIALOG = "فاتورة شراء جديدة"


def open_purchase(program, window):
    """The purchases tab's dialog for a new invoice, opened by its button."""
    do(find(window, "page tab", "المشتريات", only_showing=False))
    do(find(window, "push button", "فاتورة شراء"))
    return wait_for(lambda: next((w for w in program.windows()
                                  if role(w) == "dialog" and name(w) == PURCHASE_DIALOG), None),
                    "the purchase dialog")


def add_purchase(program, window, invoice, material, price):
    """Saves a purchase of one line through the purchases tab's dialog, as a
    reader fills it in."""
    purchase = open_purchase(program, window)
    set_text(find(purchase, "text", "رقم الفاتورة"), invoice)
    choose(find(purchase, "combo box", "المادة", exact=False), material)
    set_text(find(purchase, "text", "إجمالي السعر", exact=False), price)
    do(find(purchase, "push button", "حفظ وترحيل"))
    wait_for(lambda: gone(purchase), "the purchase dialog to close")


# --- the focus ------------------------------------------------------------

def dialog(program, title):
    """The program's dialog window of that title, once it shows."""
    return wait_for(lambda: next((w for w in program.windows() if role(w) == "dialog" and name(w) == title), None),
                    "the dialog %r" % title)


def escaped_dialog(program, opener, title):
    """Presses the opener with Space, as the person does, and closes with
    Escape the dialog of that title it opens, once that has the keys."""
    grab_focus(opener)
    wait_for(lambda: has_focus(opener), "the focus on %r" % name(opener))
    press_key(SPACE)
    shown = dialog(program, title)
    wait_for(lambda: shown.getState().contains(pyatspi.STATE_ACTIVE), "the dialog %r to take the keys" % title)
    press_key(ESCAPE)
    wait_for(lambda: gone(shown), "the dialog %r to close" % title)


def take_keys(window, label):
    """Clicks the label (a title, which does nothing when clicked), as a
    person clicks into a window to work in it: the window takes the keys.
    The private screen has no window manager to give them."""
    x, y, w, h = extents(find(window, "label", label))
    pyatspi.Registry.generateMouseEvent(x + w // 2, y + h // 2, pyatspi.MOUSE_B1C)
    wait_for(lambda: window.getState().contains(pyatspi.STATE_ACTIVE), "the window to take the keys")


def click_into(node):
    """Clicks into the middle of the object (a field), as a person does to
    type into it: its window takes the keys and the object the focus, once
    the click comes (a focus given through the bus before it would go to
    whatever the click lands on)."""
    x, y, w, h = extents(node)
    pyatspi.Registry.generateMouseEvent(x + w // 2, y + h // 2, pyatspi.MOUSE_B1C)
    wait_for(lambda: node.getState().contains(pyatspi.STATE_FOCUSED),
             "%s %r to take the focus" % (role(node), name(node)))


def focused(root):
    """The object under root that has the keyboard's focus, in view or not."""
    return next((node for node in walk(root, only_showing=False)
                 if node.getState().contains(pyatspi.STATE_FOCUSED)), None)


# Containers that lend their parts their focus (a scroll area's viewport).
LENDING_ROLES = ("filler", "panel")


def keys_on(root):
    """Where the keys act under root: the innermost object that has the
    keyboard's focus (a grid's tile, a bar's tab), save the parts of a
    container that lends them its focus."""
    held = [node for node in walk(root, only_showing=False) if node.getState().contains(pyatspi.STATE_FOCUSED)]
    inner = [node for node in held if role(node) not in LENDING_ROLES]
    return inner[-1] if inner else next(iter(held), None)


class Focus:
    """Follows what takes the focus, as a screen reader does: a popup (a
    date field's calendar) is in no window's tree, and a reader meets it by
    the focus it takes."""

    def __init__(self):
        self.taken = []
        pyatspi.Registry.registerEventListener(self._took, "object:state-changed:focused")

    def _took(self, event):
        if event.detail1:
            self.taken.append(event.source)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        pyatspi.Registry.deregisterEventListener(self._took, "object:state-changed:focused")

    def last(self, roles):
        """The last object of one of the roles that took the focus, or None."""
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)
        return next((node for node in reversed(self.taken) if role(node) in roles), None)

    def press_tab(self):
        """Presses Tab and gives what took the focus."""
        before = len(self.taken)
        press_key(TAB)
        wait_for(lambda: self.last(()) is None and len(self.taken) > before, "Tab to move the focus")
        return self.taken[-1]


# --- the focus and a field's caret, in the order a reader is told ---------

CARET_EVENTS = ("object:text-caret-moved", "object:text-selection-changed")
FOCUS_EVENTS = ("object:state-changed:focused", "focus:")


def gains_focus(kind, detail1):
    return kind.startswith("focus") or (kind == "object:state-changed:focused" and detail1 == 1)


def ancestors(node):
    found = []
    node = node.parent
    while node is not None and role(node) != "application":
        found.append(node)
        node = node.parent
    return found


class FieldEvents:
    """Keeps the events of the focus, the caret and the selection, in the
    order the program sent them, as (kind, source, detail1, entered). For a
    focus taken, entered holds the names of the objects around it that the
    focus before was not inside, as read when the event came: what a reader
    says of where the focus went before it says the object."""

    def __init__(self):
        self.events = []
        self._around = []  # the ancestors of what had the focus last
        pyatspi.Registry.registerEventListener(self._took, *(CARET_EVENTS + FOCUS_EVENTS))

    def _took(self, event):
        entered = None
        if gains_focus(event.type, event.detail1):
            try:
                around = ancestors(event.source)
                entered = [name(node) for node in around if node not in self._around and name(node)]
                self._around = around
            except Exception:
                entered = []  # gone meanwhile
        self.events.append((event.type, event.source, event.detail1, entered))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        pyatspi.Registry.deregisterEventListener(self._took, *(CARET_EVENTS + FOCUS_EVENTS))

    def taken(self):
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)
        return list(self.events)

    def press(self, key):
        """Presses the key and waits for the focus to move; gives what took
        it and the events sent since the key, up to that focus."""
        start = len(self.taken())
        key()

        def moved():
            since = self.taken()[start:]
            return next(((since[i][1], since[:i + 1]) for i, (kind, _, detail1, _) in enumerate(since)
                         if gains_focus(kind, detail1)), None)
        return wait_for(moved, "the focus to move")


def check_arrival(field, events, how):
    """Nothing of the field's caret or selection came before its focus: a
    reader that meets the caret first follows it to the field without naming
    it, and takes the focus that comes next as old news."""
    early = [kind for kind, source, _, _ in events if source == field and kind in CARET_EVENTS]
    check(not early, "%s: %r heard %s before its focus" % (how, name(field), early))


# --- what a reader hears -------------------------------------------------

# The roles a reader speaks by themselves as they show: a message that appears.
MESSAGE_ROLES = ("notification", "alert")


class Heard:
    """Listens as a screen reader does for what it speaks unasked: an object
    of a message's role that shows, its name read as the event comes. (A
    new description comes from the toolkit's bridge without its text, and
    no reader speaks it.)"""

    def __init__(self):
        self.messages = []  # the names of the messages that showed, in order
        pyatspi.Registry.registerEventListener(self._shown, "object:state-changed:showing")

    def _shown(self, event):
        try:
            if event.detail1 and role(event.source) in MESSAGE_ROLES:
                self.messages.append(name(event.source))
        except Exception:
            pass  # gone before it was read: not heard

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        pyatspi.Registry.deregisterEventListener(self._shown, "object:state-changed:showing")

    def count(self, text):
        """How many times a message with the text (in its name) was heard."""
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)
        return sum(1 for said in self.messages if text in said)

    def wait(self, text, times=1):
        """Waits until a message holding the text was heard the given times."""
        try:
            return wait_for(lambda: self.count(text) >= times, "a message %r heard %d time(s)" % (text, times))
        except Failure as failure:
            raise Failure("%s; heard %s" % (failure, self.messages))


# --- what a reader is told -------------------------------------------------

def spoken_name(node):
    """What a reader calls the object: the text of what it is labelled by,
    when it is labelled by anything (Orca says that instead of its name),
    else its name."""
    labels = [relation.getTarget(i) for relation in node.getRelationSet()
              if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
              for i in range(relation.getNTargets())]
    return " ".join(name(label) for label in labels) if labels else name(node)


class Told:
    """Records the events of the given types (say "object:state-changed:
    expanded") as a reader receives them: the type, the role and name of
    the object, and the first detail (a state's new value)."""

    def __init__(self, *event_types):
        self.events = []
        self._types = event_types
        for event_type in event_types:
            pyatspi.Registry.registerEventListener(self._told, event_type)

    def _told(self, event):
        try:
            self.events.append((event.type, role(event.source), name(event.source), event.detail1))
        except Exception:
            pass  # gone before it was read: nothing to tell

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for event_type in self._types:
            pyatspi.Registry.deregisterEventListener(self._told, event_type)

    def received(self):
        """The events received so far, the bus's pending ones included."""
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)
        return list(self.events)


# --- the program under test ----------------------------------------------

def ended(status):
    return "killed by signal %d" % -status if status < 0 else "status %d" % status


class Program:
    """A program started for the test, found on the bus by its name; it ends
    when its standard input closes."""

    current = None  # the program the waits watch: a dead program fails them at once

    def __init__(self, command, app_name):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE)
        Program.current = self
        self.app_name = app_name
        self.app = wait_for(self._find_app, "the program on the accessibility bus")

    def _find_app(self):
        self.check_alive()
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            if name(app) == self.app_name:
                return app
        return None

    def check_alive(self):
        status = self.process.poll()
        if status is not None:
            raise Failure("the program ended while the test drove it: " + ended(status))

    def window(self):
        """The program's first window that shows."""
        return wait_for(lambda: next((w for w in children(self.app) if showing(w)), None), "a window")

    def windows(self):
        return [w for w in children(self.app) if showing(w)]

    def close(self):
        """Ends the program; fails unless it ends well."""
        self.check_alive()
        self.process.stdin.close()
        try:
            status = self.process.wait(timeout=PATIENCE)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failure("the program did not end")
        check(status == 0, "the program ended badly: " + ended(status))


def run(test, command, app_name="norvelle-bus-screens"):
    """Starts the program, runs test(program), then ends the program."""
    program = Program(command, app_name)
    try:
        test(program)
    except BaseException:
        if program.process.poll() is None:
            program.process.kill()
        raise
    program.close()


class Reader:
    """Another client that reads the program's whole tree over and over, as
    a screen reader following the screen does, while the test drives it."""

    def __init__(self, app_name="norvelle-bus-screens"):
        self.process = subprocess.Popen([sys.executable, __file__, "--read", app_name])

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()


def read_for_ever(app_name):
    """Reads as a screen reader does: whatever an event is about, as it comes,
    and the whole tree between events."""
    def quietly(read):
        try:
            read()
        except Exception:
            pass  # what it read changed meanwhile

    def on_event(event):
        def read():
            describe(event.source)
            event.source.getIndexInParent()
            parent = event.source.parent
            if parent is not None:
                describe(parent)
            if isinstance(event.any_data, pyatspi.Accessible):
                describe(event.any_data)
        quietly(read)

    def read_tree():
        def read():
            for app in children(pyatspi.Registry.getDesktop(0)):
                if name(app) == app_name:
                    for node in walk(app, only_showing=False):
                        describe(node)
        quietly(read)
        return True  # and again

    pyatspi.Registry.registerEventListener(on_event, "object", "window", "focus")
    # At the events' own priority: a stream of events would starve an idle reader.
    GLib.timeout_add(20, read_tree)
    pyatspi.Registry.start()


# The events the tests follow. A program learns that a client listens for
# an event only some time after the client asks (the registry tells it), and
# sends none before: a listener asked for right before a key is pressed may
# miss what the key did. Asked for once, before any program starts, they
# come from the start.
FOLLOWED_EVENTS = ("object:state-changed:focused", "object:state-changed:showing") + CARET_EVENTS + ("focus:",)


def _followed(event):
    pass  # each test's own listener takes what it needs


def main(tests):
    """Runs each named test against its own program: bus_test.py HOST [TEST...].
    tests maps a test's name to the program's arguments ("stock 420x800")
    and the test."""
    for event_type in FOLLOWED_EVENTS:
        pyatspi.Registry.registerEventListener(_followed, event_type)
    host = sys.argv[1]
    wanted = sys.argv[2:] or list(tests)
    failed = []
    for test_name in wanted:
        scenario, test = tests[test_name]
        print("[ RUN      ] %s" % test_name, flush=True)
        try:
            run(test, [host] + scenario.split())
            print("[       OK ] %s" % test_name, flush=True)
        except Exception:
            traceback.print_exc()
            print("[  FAILED  ] %s" % test_name, flush=True)
            failed.append(test_name)
    sys.exit(1 if failed else 0)


# --- what a reader hears, as its library keeps it ---------------------------

class NamesHeard:
    """Another client that hears each message as it shows, as a screen
    reader does, and reads its name as the accessibility library keeps it
    while a client listens: read once, and read anew only when the program
    says the name changed. Gives the names in order."""

    def __init__(self):
        self.messages = []
        self.process = subprocess.Popen([sys.executable, __file__, "--hear"],
                                         stdout=subprocess.PIPE, text=True)
        self._ready = threading.Event()
        threading.Thread(target=self._take_lines, daemon=True).start()
        wait_for(lambda: self._ready.is_set() or self.process.poll() is not None, "the listener to listen")
        check(self.process.poll() is None, "the listener ended")

    def _take_lines(self):
        for line in self.process.stdout:
            said = json.loads(line)
            if said is None:
                self._ready.set()
            else:
                self.messages.append(said)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()

    def wait(self, text, times=1):
        """Waits until a message holding the text was heard the given times."""
        try:
            return wait_for(lambda: sum(1 for said in list(self.messages) if text in said) >= times,
                            "a message %r heard %d time(s)" % (text, times))
        except Failure as failure:
            raise Failure("%s; heard %s" % (failure, self.messages))


def heard_in_order(fresh, kept):
    """heard(said, step): does the step and waits until it is heard, by a
    reader that reads every name afresh and by one that keeps the names it
    read; steps gives what was to be heard, in order."""
    steps = []

    def heard(said, step):
        step()
        steps.append(said)
        fresh.wait(said, steps.count(said))
        kept.wait(said, steps.count(said))
    return heard, steps


def hear_for_ever():
    """Prints the name of each message as it shows, one JSON
    text a line (null once it listens), as the library keeps it: the loop
    runs, as a reader's does, and name changes are followed, as a reader
    follows them (the library reads a name again after its change)."""
    def shown(event):
        try:
            if event.detail1 and role(event.source) in MESSAGE_ROLES:
                print(json.dumps(name(event.source)), flush=True)
        except Exception:
            pass  # gone before it was read: not heard

    pyatspi.Registry.registerEventListener(shown, "object:state-changed:showing")
    pyatspi.Registry.registerEventListener(lambda event: None, "object:property-change:accessible-name")
    print(json.dumps(None), flush=True)
    pyatspi.Registry.start()


if __name__ == "__main__" and sys.argv[1:2] == ["--read"]:
    read_for_ever(sys.argv[2])

if __name__ == "__main__" and sys.argv[1:2] == ["--hear"]:
    hear_for_ever()
