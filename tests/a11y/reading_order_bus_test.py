#!/usr/bin/python3
"""Keys against the screen, pressed as a person presses them: Tab meets the
category filter before the products it chooses, and a purchase line's
fields before the button that posts it; coming to the product grid by Tab,
a reader is told the tile the keys act on; in the right-to-left grid Right
goes to the tile on the right of the screen and Left to the one on the
left, and at either end the arrow keeps its tile and the reader hears that
the list ends there.

  reading_order_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import pyatspi

import bus

ROUND = 80
LEFT, RIGHT, END = 0xff51, 0xff53, 0xff57


def press(window, key):
    """Presses the key and gives what has the focus once it moved."""
    before = bus.keys_on(window)
    bus.press_key(key)
    return bus.wait_for(lambda: (lambda now: now is not None and now != before and now)(bus.keys_on(window)),
                        "the key to move the focus")


def stops_until(window, wanted):
    """Presses Tab until the stop named wanted; gives the stops met, in order."""
    met = []
    for _ in range(ROUND):
        node = press(window, bus.TAB)
        met.append(node)
        if bus.name(node) == wanted:
            return met
    raise bus.Failure("Tab never met %r: %s" % (wanted, [bus.name(n) for n in met]))


def is_tile(node):
    return bus.role(node) == "push button" and bus.role(node.parent) == bus.GRID


def categories_before_the_grid(program):
    window = program.window()
    search = bus.find(window, "text", "البحث باسم المنتج أو قارئ الباركود 📷")
    bus.take_keys(window, "طريقة الدفع:")
    bus.grab_focus(search)
    bus.wait_for(lambda: bus.keys_on(window) == search, "the search field to take the focus")
    met = stops_until(window, "حلويات")  # the last category
    names = [bus.name(n) for n in met]
    tiles = [i for i, n in enumerate(met) if is_tile(n)]
    bus.check(not tiles or tiles[0] > names.index("مشروبات"),
              "Tab meets the products before the categories: %s" % names)
    bus.check(names[:2] == ["المفضلة", "الكل"], "Tab goes from the search to %s" % names[:2])


def line_before_save(program):
    """The first line's fields come after the day and before the buttons."""
    window = program.window()
    bus.take_keys(window, "مخزن المواد الأولية - الشاملة")
    bus.do(bus.find(window, "page tab", "المشتريات", only_showing=False))
    bus.do(bus.find(window, "push button", "فاتورة شراء"))
    dialog = bus.wait_for(lambda: next((w for w in program.windows() if bus.role(w) == "dialog"), None),
                          "the purchase dialog")
    bus.wait_for(lambda: bus.keys_on(dialog), "the focus in the dialog")
    names = [bus.name(n) for n in stops_until(dialog, "حفظ وترحيل")]
    bus.check("الكمية، البند 1" in names and names.index("الكمية، البند 1") < names.index("إضافة بند"),
              "Tab meets the line's quantity after the dialog's buttons: %s" % names)


def tab_into_grid(window, focus):
    """Presses Tab until the reader is told of a tile; gives the tile."""
    for _ in range(ROUND):
        before = len(focus.taken)
        bus.press_key(bus.TAB)
        now = bus.wait_for(lambda: (lambda h: h is not None and len(focus.taken) > before and h)(bus.keys_on(window)),
                           "Tab to move the focus")
        if is_tile(now):
            bus.wait_for(lambda: focus.last(("push button", bus.GRID)) == now,
                         "the reader to be told of the tile %r, not the list" % bus.name(now))
            return now
    raise bus.Failure("Tab never came to the products")


def entering_the_grid_says_the_tile(program):
    window = program.window()
    with bus.Focus() as focus:
        bus.take_keys(window, "طريقة الدفع:")
        tile = tab_into_grid(window, focus)
    bus.check(tile.getState().contains(pyatspi.STATE_FOCUSED), "the tile told of has no focus")


def grid_arrows_follow_the_screen(program):
    window = program.window()
    with bus.Focus() as focus, bus.Heard() as heard:
        bus.take_keys(window, "طريقة الدفع:")
        first = tab_into_grid(window, focus)
        x, y, w, h = bus.extents(first)
        left = press(window, LEFT)
        lx, ly, lw, lh = bus.extents(left)
        bus.check(is_tile(left) and ly == y and lx + lw <= x,
                  "Left went from %r at %s to %r at %s" % (bus.name(first), (x, y), bus.name(left), (lx, ly)))
        back = press(window, RIGHT)
        bus.check(back == first, "Right went from %r to %r, not back to %r" % (bus.name(left), bus.name(back),
                                                                              bus.name(first)))
        # The first tile stands at the right end: Right keeps it, and the
        # reader hears that the list starts there.
        bus.press_key(RIGHT)
        heard.wait("بداية القائمة")
        bus.check(bus.keys_on(window) == first, "Right at the right end left the tile %r" % bus.name(first))
        last = press(window, END)
        bus.press_key(LEFT)
        heard.wait("نهاية القائمة")
        bus.check(bus.keys_on(window) == last, "Left at the last tile left it for %r" % bus.name(bus.keys_on(window)))


if __name__ == "__main__":
    bus.main({"CategoriesBeforeTheGrid": ("sale", categories_before_the_grid),
              "LineBeforeSave": ("stock", line_before_save),
              "EnteringTheGridSaysTheTile": ("sale", entering_the_grid_says_the_tile),
              "GridArrowsFollowTheScreen": ("sale", grid_arrows_follow_the_screen)})
