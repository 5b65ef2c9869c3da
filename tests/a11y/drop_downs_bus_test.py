#!/usr/bin/python3
"""Drop-downs through the accessibility bus, as a screen reader meets them
with the keyboard: the focus given to one through the bus taken, one below
the fold brought into view; Esc on its open list closing the list only,
what was chosen kept; the entry that Up and Down take on the closed
drop-down said as it is taken, the drop-down's text following it, and its
list told open ("expanded") and closed; a purchase line's material called
by its line, with the material as its value.

  drop_downs_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import pyatspi

import bus

SHIFTS = "قائمة الورديات المسجلة"
REPORTS_TITLE = "التقارير والإحصائيات المالية"
HOME_TITLE = "القائمة الرئيسية"
# The closed shift, and the open one the page starts on (the last); their
# ids kept apart left to right.
OLD_SHIFT = "وردية \u2066old-\u2069"
OPEN_SHIFT = "وردية \u2066open\u2069"

F4, ESCAPE, UP, DOWN = 0xffc1, 0xff1b, 0xff52, 0xff54
# Tabs enough to go round a page once.
TABS = 40


def focused(node):
    return node.getState().contains(pyatspi.STATE_FOCUSED)


def wholly_in(node, window):
    x, y, w, h = bus.extents(node)
    wx, wy, ww, wh = bus.extents(window)
    return bus.showing(node) and w > 0 and h > 0 and wx <= x and x + w <= wx + ww and wy <= y and y + h <= wy + wh


def value_of(box):
    """The drop-down's text, which a reader says after its name; None when
    it has none to read."""
    try:
        return bus.text_of(box)
    except NotImplementedError:
        return None


def list_open(box):
    return any(bus.showing(entry) for entry in bus.entries(box))


def tab_to(box):
    """Presses Tab until the drop-down has the focus."""
    with bus.Focus() as focus:
        for _ in range(TABS):
            if focused(box):
                return
            focus.press_tab()
    raise bus.Failure("Tab never reached %r" % bus.name(box))


def shifts_by_keys(program):
    """The reports page with the keys in its window and the focus, by Tab,
    on its shift drop-down, closed."""
    window = program.window()
    shifts = bus.find(window, "combo box", SHIFTS)
    bus.take_keys(window, REPORTS_TITLE)
    tab_to(shifts)
    return window, shifts


# --- the focus given through the bus ------------------------------------

def open_purchase(program):
    window = program.window()
    bus.take_keys(window, "مخزن المواد الأولية - الشاملة")
    return bus.open_purchase(program, window)


# Where each drop-down is, by the program's scenario: the settings' printer
# below the fold of a small window, the reports' shift, a purchase's material.
FOCUS_CASES = {
    "printer": lambda program: (program.window(), "طابعة فاتورة الزبون"),
    "shift": lambda program: (program.window(), SHIFTS),
    "material": lambda program: (open_purchase(program), "المادة، البند 1"),
}


def focus_given_through_the_bus(case):
    def test(program):
        window, label = FOCUS_CASES[case](program)
        box = bus.find(window, "combo box", label, only_showing=False)
        bus.grab_focus(box)
        bus.wait_for(lambda: focused(box), "%r to take the focus" % label)
        bus.wait_for(lambda: wholly_in(box, window),
                     "%r, at %s, to come into view in %s" % (label, bus.extents(box), bus.extents(window)))
    return test


# --- Esc on the open list -------------------------------------------------

# Pages where Esc goes back, by their title, and a drop-down on each: the
# reports' shift (the page's back key) and the settings' printer (a key of
# the page's own).
ESCAPE_CASES = {
    "reports": (REPORTS_TITLE, SHIFTS),
    "settings": ("الإعدادات العامة", "طابعة فاتورة الزبون"),
}


def escape_closes_only_the_list(case):
    def test(program):
        title, label = ESCAPE_CASES[case]
        window = program.window()
        box = bus.find(window, "combo box", label, only_showing=False)
        held = bus.wait_for(lambda: bus.chosen(box), "%r to hold an entry" % label)
        bus.take_keys(window, title)
        tab_to(box)
        entries = bus.entries(box)
        # Opened by its key, the list moves to another entry, and Esc
        # leaves it without choosing.
        bus.press_key(F4)
        bus.wait_for(lambda: list_open(box), "F4 to open the list of %r" % label)
        bus.press_key(UP)
        bus.press_key(ESCAPE)
        bus.wait_for(lambda: all(bus.gone(entry) for entry in entries), "Esc to close the list")
        try:
            stays = bus.showing(box) and not bus.find_all(window, "label", HOME_TITLE)
        except Exception:
            stays = False
        bus.check(stays, "one Esc on the open list also left the page %r" % title)
        bus.check(bus.chosen(box) == held, "Esc on the list changed %r to %s" % (label, bus.chosen(box)))
        bus.wait_for(lambda: focused(box), "the focus to come back to %r" % label)
        # Closed, Esc goes back as the page's button does.
        bus.press_key(ESCAPE)
        bus.find(window, "label", HOME_TITLE)
    return test


# --- what a reader says of a drop-down -------------------------------------

def taken_and_said(focus, key, start):
    """Presses the key and gives the entry that then took the focus, once
    one did: the entry a reader says."""
    before = len(focus.taken)
    bus.press_key(key)

    def taken():
        focus.last(())
        return next((node for node in focus.taken[before:] if bus.role(node) == "list item"
                     and bus.name(node).startswith(start)), None)
    return bus.wait_for(taken, "the entry %r to take the focus" % start)


def value_said_at_each_change(program):
    window, shifts = shifts_by_keys(program)
    # Met by the focus, it is called by its purpose and reads the shift it
    # holds as its text.
    bus.check(bus.spoken_name(shifts) == SHIFTS, "the shift's drop-down is called %r" % bus.spoken_name(shifts))
    bus.check((value_of(shifts) or "").startswith(OPEN_SHIFT), "the drop-down reads %r" % value_of(shifts))
    with bus.Focus() as focus:
        for key, start in ((UP, OLD_SHIFT), (DOWN, OPEN_SHIFT)):
            entry = taken_and_said(focus, key, start)
            bus.check(bus.chosen(shifts) == [bus.name(entry)] and value_of(shifts) == bus.name(entry),
                      "the entry said is %r, the drop-down holds %s and reads %r"
                      % (bus.name(entry), bus.chosen(shifts), value_of(shifts)))
            bus.check(focused(shifts), "the focus left the drop-down")
    # Its list is told open and closed as it opens and closes, by its key.
    with bus.Told("object:state-changed:expanded") as told:
        for expanded in (1, 0):
            bus.press_key(F4)
            bus.wait_for(lambda: ("object:state-changed:expanded", "combo box", SHIFTS, expanded) in told.received(),
                         "the list to be told %s" % ("open" if expanded else "closed"))
            bus.check(shifts.getState().contains(pyatspi.STATE_EXPANDED) == bool(expanded) == list_open(shifts),
                      "the drop-down says it is %sexpanded" % ("" if expanded else "not "))


def line_material_said_with_its_line(program):
    dialog = open_purchase(program)
    line = bus.find(dialog, "combo box", "المادة، البند 1", only_showing=False)
    sugar = bus.choose(line, "سكر")
    bus.wait_for(lambda: bus.chosen(line) == [sugar], "the material to be chosen")
    bus.check(bus.spoken_name(line) == "المادة، البند 1",
              "the line's material is called %r" % bus.spoken_name(line))
    bus.check(value_of(line) == sugar, "the line's material reads %r, not %r" % (value_of(line), sugar))


if __name__ == "__main__":
    bus.main({"FocusGivenToThePrinterBelowTheFold": ("settings 800x600", focus_given_through_the_bus("printer")),
              "FocusGivenToTheShift": ("reports", focus_given_through_the_bus("shift")),
              "FocusGivenToAPurchasesMaterial": ("stock 800x600", focus_given_through_the_bus("material")),
              "EscapeClosesOnlyTheShiftsList": ("reports", escape_closes_only_the_list("reports")),
              "EscapeClosesOnlyThePrintersList": ("settings", escape_closes_only_the_list("settings")),
              "ValueSaidAtEachChange": ("reports", value_said_at_each_change),
              "LineMaterialSaidWithItsLine": ("stock 800x600", line_material_said_with_its_line)})
