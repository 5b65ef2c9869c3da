#!/usr/bin/python3
"""The sale screen through the accessibility bus: sales of ten lines, whose
lines are changed and every print dialog cancelled through the bus while
another client reads the whole tree, and the program stays up; the cart's
lines showing only while the cart has them in view; each sale's outcome
heard as it shows.

  sale_screen_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import bus

SALES = 5
LINES = 10
PRINT_DIALOGS = 4  # an invoice for each of the three categories, and the customer's copy


def cart_lines(window):
    """The cart's lines, by their remove buttons, in view or scrolled out of it."""
    return bus.find_all(window, "push button", "حذف الصنف: ", exact=False, only_showing=False)


def line_button(window, name):
    return bus.find(window, "push button", name, only_showing=False)


def print_dialog(program):
    return next((w for w in program.windows() if bus.role(w) == "dialog" and bus.name(w) == "اطبع"), None)


def cancel_print_dialogs(program, window):
    """Cancels every print dialog of the sale until the cart empties; gives
    how many there were."""
    cancelled = 0
    while True:
        dialog = bus.wait_for(lambda: print_dialog(program) or (not cart_lines(window) and "sold"),
                              "a print dialog, or the empty cart")
        if dialog == "sold":
            return cancelled
        bus.do(bus.find(dialog, "push button", "ألغِ"))
        bus.wait_for(lambda: bus.gone(dialog), "the cancelled dialog to close")
        cancelled += 1


def ten_line_sales_with_cancelled_print_dialogs(program):
    window = program.window()
    with bus.Reader():
        for sale in range(SALES):
            cards = bus.wait_for(lambda: bus.find_all(bus.find(window, bus.GRID), "push button"), "the products")
            for card in cards[:LINES]:
                bus.do(card)
            lines = bus.wait_for(lambda: len(cart_lines(window)) == LINES and cart_lines(window),
                                 "a cart of %d lines" % LINES)
            # A line's buttons rebuild the lines under the reader that pressed them.
            product = bus.name(lines[0]).split(": ", 1)[1]
            bus.do(line_button(window, "زيادة الكمية: " + product))
            bus.find(window, "label", "2 × ", exact=False, only_showing=False)
            bus.do(line_button(window, "إنقاص الكمية: " + product))
            bus.wait_for(lambda: not bus.find_all(window, "label", "2 × ", exact=False, only_showing=False),
                         "one of it again")
            bus.do(line_button(window, "حذف الصنف: " + product))
            bus.wait_for(lambda: len(cart_lines(window)) == LINES - 1, "the line removed")
            bus.do(cards[0])
            lines = bus.wait_for(lambda: len(cart_lines(window)) == LINES and cart_lines(window),
                                 "a cart of %d lines again" % LINES)
            # Ten lines overflow the cart: its list shows a scroll bar, which
            # a reader counts among the list's parts.
            cart = bus.scrolling_ancestor(lines[0])
            bus.check(cart is not None, "the ten lines scroll")
            parts = cart.childCount
            bus.do(bus.find(window, "push button", "إتمام عملية البيع"))
            cancelled = cancel_print_dialogs(program, window)
            bus.check(cancelled == PRINT_DIALOGS,
                      "sale %d: %d print dialogs, not %d" % (sale, cancelled, PRINT_DIALOGS))
            # The sale emptied the cart and its scroll bar went: a reader
            # asks for every part it counted before.
            for index in range(parts):
                try:
                    cart.getChildAtIndex(index)
                except Exception:
                    pass  # gone: the program says so, and stays up
            program.check_alive()


def sales_heard_as_they_end(program):
    """Each sale's success is heard when its print dialogs are gone: the
    same words, for a second sale too."""
    window = program.window()
    with bus.Heard() as heard:
        for sale in (1, 2):
            cards = bus.wait_for(lambda: bus.find_all(bus.find(window, bus.GRID), "push button"), "the products")
            bus.do(cards[0])
            bus.wait_for(lambda: len(cart_lines(window)) == 1, "a line in the cart")
            bus.do(bus.find(window, "push button", "إتمام عملية البيع"))
            cancel_print_dialogs(program, window)
            bus.check(heard.wait("تم إتمام البيع بنجاح. الفاتورة #: ", sale), "sale %d not heard" % sale)


def cart_lines_show_while_in_view(program):
    """Ten lines overflow the cart of a short window: a line shows, and is
    where it is said to be, only while the cart has it in view."""
    window = program.window()
    cards = bus.wait_for(lambda: bus.find_all(bus.find(window, bus.GRID), "push button"), "the products")
    for card in cards[:LINES]:
        bus.do(card)
    lines = bus.wait_for(lambda: len(cart_lines(window)) == min(LINES, len(cards)) and cart_lines(window),
                         "the lines in the cart")
    cart = bus.extents(bus.scrolling_ancestor(lines[0]))
    parts = [part for line in lines for part in bus.find_all(line.parent, "label", only_showing=False) + [line]]
    for part in parts:
        bus.check(bus.showing(part) == bus.inside(part, cart), "%s %r at %s in the cart at %s says it %s" % (
            bus.role(part), bus.name(part), bus.extents(part), cart, "shows" if bus.showing(part) else "does not show"))
    bus.check(not all(bus.showing(line) for line in lines), "every line shows in a cart that scrolls")


if __name__ == "__main__":
    bus.main({"TenLineSalesWithCancelledPrintDialogs": ("sale", ten_line_sales_with_cancelled_print_dialogs),
              "SalesHeardAsTheyEnd": ("sale", sales_heard_as_they_end),
              "CartLinesShowWhileInView": ("sale 1280x600", cart_lines_show_while_in_view),
              "CartLinesShowWhileInViewNarrow": ("sale 800x600", cart_lines_show_while_in_view)})
