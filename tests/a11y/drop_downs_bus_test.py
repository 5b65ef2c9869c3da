#!/usr/bin/python3
"""Drop-downs through the accessibility bus, as a screen reader meets them
with the keyboard: the focus given to one through the bus taken, one below
the fold brought into view.

  drop_downs_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import pyatspi

import bus

SHIFTS = "قائمة الورديات المسجلة"


def focused(node):
    return node.getState().contains(pyatspi.STATE_FOCUSED)


def wholly_in(node, window):
    x, y, w, h = bus.extents(node)
    wx, wy, ww, wh = bus.extents(window)
    return bus.showing(node) and w > 0 and h > 0 and wx <= x and x + w <= wx + ww and wy <= y and y + h <= wy + wh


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


if __name__ == "__main__":
    bus.main({"FocusGivenToThePrinterBelowTheFold": ("settings 800x600", focus_given_through_the_bus("printer")),
              "FocusGivenToTheShift": ("reports", focus_given_through_the_bus("shift")),
              "FocusGivenToAPurchasesMaterial": ("stock 800x600", focus_given_through_the_bus("material"))})
