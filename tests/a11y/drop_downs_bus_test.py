#!/usr/bin/python3
"""Drop-downs through the accessibility bus, as a screen reader meets them
with the keyboard: the focus given to one through the bus taken, one below
the fold brought into view; Esc on its open list closing the list only,
what was chosen kept.

  drop_downs_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import pyatspi

import bus

SHIFTS = "قائمة الورديات المسجلة"
REPORTS_TITLE = "التقارير والإحصائيات المالية"
HOME_TITLE = "القائمة الرئيسية"

F4, ESCAPE, UP = 0xffc1, 0xff1b, 0xff52
# Tabs enough to go round a page once.
TABS = 40


def focused(node):
    return node.getState().contains(pyatspi.STATE_FOCUSED)


def wholly_in(node, window):
    x, y, w, h = bus.extents(node)
    wx, wy, ww, wh = bus.extents(window)
    return bus.showing(node) and w > 0 and h > 0 and wx <= x and x + w <= wx + ww and wy <= y and y + h <= wy + wh


def list_open(box):
    return any(bus.showing(entry) for entry in bus.entries(box))


def tab_to(box):
    """Presses Tab until the drop-down has the focus."""
    with bus.Focus() as focus:
        for _ in range(TABS):
            if focused(box):
                return
            before = len(focus.taken)
            bus.press_key(bus.TAB)
            bus.wait_for(lambda: focus.last(()) is None and len(focus.taken) > before, "Tab to move the focus")
    raise bus.Failure("Tab never reached %r" % bus.name(box))


# --- the focus given through the bus ------------------------------------

def open_purchase(program):
    window = program.window()
    bus.take_keys(window, "مخزن المواد الأولية - الشاملة")
    bus.do(bus.find(window, "page tab", "المشتريات", only_showing=False))
    bus.do(bus.find(window, "push button", "فاتورة شراء"))
    return bus.wait_for(lambda: next((w for w in program.windows()
                                      if bus.role(w) == "dialog" and bus.name(w) == "فاتورة شراء جديدة"), None),
                        "the purchase dialog")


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


if __name__ == "__main__":
    bus.main({"FocusGivenToThePrinterBelowTheFold": ("settings 800x600", focus_given_through_the_bus("printer")),
              "FocusGivenToTheShift": ("reports", focus_given_through_the_bus("shift")),
              "FocusGivenToAPurchasesMaterial": ("stock 800x600", focus_given_through_the_bus("material")),
              "EscapeClosesOnlyTheShiftsList": ("reports", escape_closes_only_the_list("reports")),
              "EscapeClosesOnlyThePrintersList": ("settings", escape_closes_only_the_list("settings"))})
