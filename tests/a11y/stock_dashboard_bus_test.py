#!/usr/bin/python3
"""The stock page's dashboard through the accessibility bus, as a keyboard's
reader meets it: Tab reaches each figure, heard with its title, and scrolls
it into view, then the best sellers, each heard with its product.

  stock_dashboard_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import bus

# The figures by their titles, in their order.
FIGURES = ["المبيعات", "تكلفة المواد", "الربح الإجمالي", "نسبة تكلفة الطعام", "مواد ناقصة", "الهدر",
           "انحراف المخزون (الجرد)"]
# The day's best seller (the kitchen's sale sold six salads) and the first control.
BEST_SELLER = "سلطة: 6"
FIRST_CONTROL = "اليوم"
# Tabs enough to go round the page once.
TABS = 60


def whole_in(node, window):
    """The object shows, all of it inside the window."""
    x, y, w, h = bus.extents(node)
    wx, wy, ww, wh = bus.extents(window)
    return bus.showing(node) and w > 0 and h > 0 and wx <= x and x + w <= wx + ww and wy <= y and y + h <= wy + wh


def figures_reached_by_tab(program):
    """At 800×600 Tab goes from the dashboard's first control through the
    seven figures in their order, each heard as "title: value" and wholly
    in the window when reached, and then to the best sellers."""
    window = program.window()
    bus.find(window, "label", BEST_SELLER.split(":")[0], only_showing=False)  # the figures came
    bus.take_keys(window, "مخزن المواد الأولية - الشاملة")
    met = []
    with bus.Focus() as focus:
        for _ in range(TABS):
            node = focus.press_tab()
            if (bus.role(node), bus.name(node)) == ("push button", FIRST_CONTROL):
                break
        bus.check(bus.name(node) == FIRST_CONTROL, "Tab never reached the dashboard's first control")
        for _ in range(TABS):
            node = focus.press_tab()
            heard = bus.name(node)
            title = next((title for title in FIGURES if heard.startswith(title + ": ")), None)
            if title:
                bus.check(len(heard) > len(title) + 2, "the figure %r is heard without its value" % heard)
                bus.wait_for(lambda: whole_in(node, window), "%r at %s to come into view" % (heard, bus.extents(node)))
                met.append(title)
            elif heard == BEST_SELLER:
                bus.wait_for(lambda: whole_in(node, window), "%r to come into view" % heard)
                met.append(heard)
                break
            elif met:
                met.append(heard)  # anything else between them is out of place
    bus.check(met == FIGURES + [BEST_SELLER], "Tab reached %s, not the figures %s and then %r" % (
        met, FIGURES, BEST_SELLER))


if __name__ == "__main__":
    bus.main({"FiguresReachedByTab": ("kitchen 800x600", figures_reached_by_tab)})
