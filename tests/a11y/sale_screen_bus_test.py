#!/usr/bin/python3
"""The sale screen through the accessibility bus: sales of ten lines, whose
lines are changed and every print dialog cancelled through the bus while
another client reads the whole tree, and the program stays up.

  sale_screen_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import bus

SALES = 5
LINES = 10
PRINT_DIALOGS = 4  # an invoice for each of the three categories, and the customer's copy


def cart_lines(window):
    return bus.find_all(window, "push button", "حذف الصنف: ", exact=False)


def print_dialog(program):
    return next((w for w in program.windows() if bus.role(w) == "dialog" and bus.name(w) == "اطبع"), None)


def scrolling_ancestor(node):
    """The nearest ancestor that shows a scroll bar beside the branch of node."""
    while node.parent is not None:
        branch, node = node, node.parent
        for sibling in bus.children(node):
            if sibling != branch and any(bus.role(n) == "scroll bar" for n in bus.walk(sibling)):
                return node
    return None


def ten_line_sales_with_cancelled_print_dialogs(program):
    window = program.window()
    with bus.Reader():
        for sale in range(SALES):
            cards = bus.wait_for(lambda: bus.find_all(bus.find(window, "list"), "push button"), "the products")
            for card in cards[:LINES]:
                bus.do(card)
            lines = bus.wait_for(lambda: len(cart_lines(window)) == LINES and cart_lines(window),
                                 "a cart of %d lines" % LINES)
            # A line's buttons rebuild the lines under the reader that pressed them.
            product = bus.name(lines[0]).split(": ", 1)[1]
            bus.do(bus.find(window, "push button", "زيادة الكمية: " + product))
            bus.find(window, "label", "2 × ", exact=False)
            bus.do(bus.find(window, "push button", "إنقاص الكمية: " + product))
            bus.wait_for(lambda: not bus.find_all(window, "label", "2 × ", exact=False), "one of it again")
            bus.do(bus.find(window, "push button", "حذف الصنف: " + product))
            bus.wait_for(lambda: len(cart_lines(window)) == LINES - 1, "the line removed")
            bus.do(cards[0])
            lines = bus.wait_for(lambda: len(cart_lines(window)) == LINES and cart_lines(window),
                                 "a cart of %d lines again" % LINES)
            # Ten lines overflow the cart: its list shows a scroll bar, which
            # a reader counts among the list's parts.
            cart = scrolling_ancestor(lines[0])
            bus.check(cart is not None, "the ten lines scroll")
            parts = cart.childCount
            bus.do(bus.find(window, "push button", "إتمام عملية البيع"))
            cancelled = 0
            while True:
                dialog = bus.wait_for(lambda: print_dialog(program) or (not cart_lines(window) and "sold"),
                                      "a print dialog, or the empty cart")
                if dialog == "sold":
                    break
                bus.do(bus.find(dialog, "push button", "ألغِ"))
                bus.wait_for(lambda: bus.gone(dialog), "the cancelled dialog to close")
                cancelled += 1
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


if __name__ == "__main__":
    bus.main({"TenLineSalesWithCancelledPrintDialogs": ("sale", ten_line_sales_with_cancelled_print_dialogs)})
