#!/usr/bin/python3
"""Text fields through the accessibility bus, as a screen reader meets them.

A field that Tab reaches is told to have the focus before anything of its
caret or its selection: a reader that meets the caret first follows it to
the field without naming it, and takes the focus that comes next as old
news.

  fields_read_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import pyatspi
from gi.repository import GLib

import bus

CARET_EVENTS = ("object:text-caret-moved", "object:text-selection-changed")
FOCUS_EVENTS = ("object:state-changed:focused", "focus:")

# Tab presses that go round any of these screens.
MOST_TABS = 80
# Times Tab brings the focus to each field.
ARRIVALS = 3


def gains_focus(kind, detail1):
    return kind.startswith("focus") or (kind == "object:state-changed:focused" and detail1 == 1)


class FieldEvents:
    """Keeps the events of the focus, the caret and the selection, in the
    order the program sent them."""

    def __init__(self):
        self.events = []  # (kind, source, detail1)
        pyatspi.Registry.registerEventListener(self._took, *(CARET_EVENTS + FOCUS_EVENTS))

    def _took(self, event):
        self.events.append((event.type, event.source, event.detail1))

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
            return next(((since[i][1], since[:i + 1]) for i, (kind, _, detail1) in enumerate(since)
                         if gains_focus(kind, detail1)), None)
        return bus.wait_for(moved, "the focus to move")


def check_arrival(field, events, how):
    """Nothing of the field's caret or selection came before its focus."""
    early = [kind for kind, source, _ in events if source == field and kind in CARET_EVENTS]
    bus.check(not early, "%s: %r heard %s before its focus" % (how, bus.name(field), early))


def tab_to(events, field, how):
    """Presses Tab until the field has the focus, and checks how it came."""
    for _ in range(MOST_TABS):
        taker, since = events.press(lambda: bus.press_key(bus.TAB))
        if taker == field:
            check_arrival(field, since, how)
            return
    raise bus.Failure("Tab never reached %r" % bus.name(field))


def reached_by_tab(events, fields):
    """Tab brings the focus to each field, and again after Shift+Tab took
    it away, each time told before the field's caret."""
    for field in fields:
        tab_to(events, field, "the first Tab")
        for arrival in range(2, ARRIVALS + 1):
            events.press(lambda: bus.press_key_with(bus.TAB, bus.SHIFT))
            tab_to(events, field, "Tab number %d" % arrival)


def field_named(root, name, role="text"):
    found = bus.wait_for(lambda: bus.find_all(root, role, name, only_showing=False), "the field %r" % name)
    bus.check(len(found) == 1, "%d fields named %r" % (len(found), name))
    return found[0]


def open_purchase(program):
    window = program.window()
    bus.take_keys(window, "مخزن المواد الأولية - الشاملة")
    bus.do(bus.find(window, "page tab", "المشتريات", only_showing=False))
    bus.do(bus.find(window, "push button", "فاتورة شراء"))
    return bus.wait_for(lambda: next((w for w in program.windows()
                                      if bus.role(w) == "dialog" and bus.name(w) == "فاتورة شراء جديدة"), None),
                        "the purchase dialog")


def sale_discount_named_on_tab(program):
    window = program.window()
    discount = field_named(window, "قيمة الخصم")
    bus.keys_back(program, window)
    with FieldEvents() as events:
        reached_by_tab(events, [discount])


def purchase_fields_named_on_tab(program):
    dialog = open_purchase(program)
    fields = [field_named(dialog, "رقم الفاتورة"), field_named(dialog, "ملاحظات")]
    with FieldEvents() as events:
        reached_by_tab(events, fields)


def sign_in_fields_named_on_tab(program):
    window = program.window()
    fields = [field_named(window, "رقم الهاتف"), field_named(window, "كلمة السر", "password text")]
    bus.keys_back(program, window)
    with FieldEvents() as events:
        reached_by_tab(events, fields)


if __name__ == "__main__":
    bus.main({"SaleDiscountNamedOnTab": ("sale", sale_discount_named_on_tab),
              "PurchaseFieldsNamedOnTab": ("stock", purchase_fields_named_on_tab),
              "SignInFieldsNamedOnTab": ("sign-in", sign_in_fields_named_on_tab)})
