#!/usr/bin/python3
"""Changes heard as a screen reader hears them: each change to the cart
(a tile added by key, a scan, − and +, the discount, the cart cleared) is
heard once with what changed and the amount due, a scan that finds nothing
is heard, a burst of scans is heard at most once a scan, the last
saying how the cart ends, and scans right behind F1 are each heard; a shift closed and opened is heard, and every
figure of the close dialog is reached by Tab and heard with its caption.

  heard_changes_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import pyatspi

import bus
import sale_screen_bus_test as sale

SEARCH = "البحث باسم المنتج أو قارئ الباركود 📷"
# The barcodes of the scenario's products: شاي 2.50, قهوة 3.50, عصير 4.50 …
CODE = "62900000012%02d"
NOT_FOUND = "لا توجد أصناف مطابقة للبحث أو الفلتر المختار"


def scan(field, code):
    """A scanner's code typed into the field, all its keys at once, with
    its Enter. Whether the keys come close enough to be told a scanner's
    or not, the code is looked up whole."""
    bus.grab_focus(field)
    bus.wait_for(lambda: bus.has_focus(field), "the search field to take the focus")
    pyatspi.Registry.generateKeyboardEvent(0, code, pyatspi.KEY_STRING)
    bus.press_key(bus.RETURN)


def products(window):
    grid = bus.find(window, bus.GRID)
    bus.wait_for(lambda: bus.find_all(grid, "push button"), "the products")
    return grid


def cart_changes_heard_once(program):
    """Each change is heard once, in order, with the product, its quantity
    and the amount due, by a reader that reads every name afresh and by
    one that keeps the names it read."""
    window = program.window()
    grid = products(window)
    search = bus.find(window, "text", SEARCH)
    with bus.Heard() as fresh, bus.NamesHeard() as kept:
        heard, steps = bus.heard_in_order(fresh, kept)

        # A tile by Return, twice: the keyboard lands on the first card.
        bus.grab_focus(grid)
        bus.wait_for(lambda: bus.has_focus(grid), "the products to take the focus")
        heard("شاي، الكمية 1، المستحق 2.50 ج", lambda: bus.press_key(bus.RETURN))
        heard("شاي، الكمية 2، المستحق 5.00 ج", lambda: bus.press_key(bus.RETURN))
        heard("قهوة، الكمية 1، المستحق 8.50 ج", lambda: scan(search, CODE % 1))
        heard("قهوة، الكمية 2، المستحق 12.00 ج",
              lambda: bus.do(sale.line_button(window, "زيادة الكمية: قهوة")))
        heard("قهوة، الكمية 1، المستحق 8.50 ج",
              lambda: bus.do(sale.line_button(window, "إنقاص الكمية: قهوة")))
        discount = bus.find(window, "text", "قيمة الخصم")
        bus.grab_focus(discount)
        bus.wait_for(lambda: bus.has_focus(discount), "the discount field to take the focus")
        heard("الخصم 5.00 ج، المستحق 3.50 ج", lambda: bus.press_key(ord("5")))
        heard("السلة فارغة، المستحق 0.00 ج", lambda: bus.do(bus.find(window, "push button", "مسح")))
        heard(NOT_FOUND, lambda: scan(search, "6290000009999"))
        # Something else is heard after it, so that a second hearing of
        # the last would have come by now.
        heard("شاي، الكمية 1، المستحق 2.50 ج", lambda: (bus.set_text(search, ""), bus.do(
            bus.find(grid, "push button", "شاي"))))
        bus.check(fresh.messages == steps, "heard %s, not %s" % (fresh.messages, steps))
        bus.check(kept.messages == steps, "kept %s, not %s" % (kept.messages, steps))


SCANS = 5


def burst_of_scans_heard_at_most_once_a_scan(program):
    """Five scans of one product, one after the other as fast as they
    come: heard at most five times, the last time with the quantity and
    amount due the cart ends with."""
    window = program.window()
    products(window)
    search = bus.find(window, "text", SEARCH)
    final = "عصير، الكمية %d، المستحق %.2f ج" % (SCANS, 4.5 * SCANS)
    with bus.Heard() as fresh, bus.NamesHeard() as kept:
        bus.grab_focus(search)
        bus.wait_for(lambda: bus.has_focus(search), "the search field to take the focus")
        for _ in range(SCANS):
            pyatspi.Registry.generateKeyboardEvent(0, CODE % 2, pyatspi.KEY_STRING)
            bus.press_key(bus.RETURN)
        bus.find(window, "label", "%d × " % SCANS, exact=False, only_showing=False)
        fresh.wait(final)
        kept.wait(final)
        for listener in (fresh, kept):
            bus.check(1 <= len(listener.messages) <= SCANS, "heard %s" % listener.messages)
            bus.check(listener.messages[-1] == final, "heard %s, last not %r" % (listener.messages, final))


F1 = 0xffbe
# Products of the home-catalogue scenario: "صنف n", its barcode 629 and n
# in ten digits, priced 1 + n % 50.
EARLY = [(5, 6.0), (29, 30.0), (7, 8.0)]


def every_early_scan_heard(program):
    """F1 and three scans right behind it, typed before the sale screen has
    read its products: each is rung up, and each is heard with what it did,
    in the order they came."""
    window = program.window()
    bus.wait_for(lambda: bus.keys_on(window), "the focus in the window")
    with bus.Heard() as fresh:
        bus.press_key(F1)
        for n, _ in EARLY:
            pyatspi.Registry.generateKeyboardEvent(0, "629%010d" % n, pyatspi.KEY_STRING)
            bus.press_key(bus.RETURN)
        bus.wait_for(lambda: len(sale.cart_lines(window)) == len(EARLY), "every scan in the cart")
        search = bus.find(window, "text", SEARCH)
        bus.check(bus.text_of(search) == "", "the search holds %r" % bus.text_of(search))
        due = 0.0
        said = []
        for n, price in EARLY:
            due += price
            said.append("صنف %d، الكمية 1، المستحق %.2f ج" % (n, due))
        fresh.wait(said[-1])
        heard = ". ".join(fresh.messages)
        places = [heard.find(line) for line in said]
        bus.check(-1 not in places and places == sorted(places), "heard %s, not each of %s in turn" % (fresh.messages, said))


# --- the shift ---------------------------------------------------------------

CLOSE_DIALOG = "قفل الوردية الحالية"
CONFIRM_CLOSE = "تأكيد قفل الوردية"
# The close dialog's figures after one sale of شاي (2.50) in a shift opened
# with nothing, in reading order.
FIGURES = ["الرصيد الافتتاحي: 0.00 ج", "مبيعات نقدية: 2.50 ج", "مبيعات بنكية (تحويل): 0.00 ج",
           "إجمالي الخصومات الممنوحة: \u2066-0.00\u2069 ج", "عدد العمليات/الفواتير: 1 فاتورة",
           "الرصيد النقدي المتوقع: 2.50 ج"]
TABS = 30


def enabled(node):
    return node.getState().contains(pyatspi.STATE_ENABLED)


def open_close_dialog(program, window):
    """The close dialog, once its figures are there."""
    bus.do(bus.find(window, "push button", "إغلاق الوردية"))
    shown = bus.dialog(program, CLOSE_DIALOG)
    confirm = bus.find(shown, "push button", CONFIRM_CLOSE)
    bus.wait_for(lambda: enabled(confirm), "the shift's figures")
    return shown, confirm


def sell(program, window, product):
    bus.do(bus.find(products(window), "push button", product))
    bus.wait_for(lambda: len(sale.cart_lines(window)) == 1, "a line in the cart")
    bus.do(bus.find(window, "push button", "إتمام عملية البيع"))
    sale.cancel_print_dialogs(program, window)


def close_dialog_figures_reached_by_tab(program):
    """Tab goes round the close dialog through every figure, each heard
    with its caption, in reading order."""
    window = program.window()
    sell(program, window, "شاي")
    shown, _ = open_close_dialog(program, window)
    bus.take_keys(shown, CLOSE_DIALOG)
    with bus.Focus() as focus:
        met = [bus.name(focus.press_tab()) for _ in range(TABS)]
    figures = [name for name in met if name in FIGURES]
    bus.check(figures[:len(FIGURES)] == FIGURES, "Tab met %s, not every figure %s" % (met, FIGURES))
    # A reader that reads the dialog whole as it opens says each line once:
    # a caption is the label of its figure, not a second label of its own.
    for caption in (line.rsplit(":", 1)[0] + ":" for line in FIGURES):
        label = bus.find(shown, "label", caption)
        labelled = [relation.getTarget(0) for relation in label.getRelationSet()
                    if relation.getRelationType() == pyatspi.RELATION_LABEL_FOR]
        bus.check([bus.name(target) for target in labelled] == [line for line in FIGURES if line.startswith(caption)],
                  "the caption %r labels %s" % (caption, [bus.name(target) for target in labelled]))
    bus.do(bus.find(shown, "push button", "إلغاء"))
    bus.wait_for(lambda: bus.gone(shown), "the close dialog to close")


def shift_closed_and_opened_heard(program):
    """A shift closed, and one opened with 50, is heard with its cash."""
    window = program.window()
    with bus.Heard() as fresh, bus.NamesHeard() as kept:
        shown, confirm = open_close_dialog(program, window)
        bus.do(confirm)
        bus.wait_for(lambda: bus.gone(shown), "the close dialog to close")
        for listener in (fresh, kept):
            listener.wait("تم قفل الوردية، الرصيد الفعلي عند القفل: 0.00 ج")
        bus.do(bus.find(window, "push button", "فتح وردية"))
        opening = bus.dialog(program, "فتح وردية")
        bus.set_text(bus.find(opening, "text", "الرصيد الافتتاحي"), "50")
        bus.do(bus.find(opening, "push button", "فتح"))
        for listener in (fresh, kept):
            listener.wait("تم فتح الوردية، الرصيد الافتتاحي: 50.00 ج")
        bus.find(window, "push button", "إغلاق الوردية")


if __name__ == "__main__":
    bus.main({"CartChangesHeardOnce": ("sale-barcodes", cart_changes_heard_once),
              "EveryEarlyScanHeard": ("home-catalogue-3000", every_early_scan_heard),
              "BurstOfScansHeardAtMostOnceAScan": ("sale-barcodes", burst_of_scans_heard_at_most_once_a_scan),
              "CloseDialogFiguresReachedByTab": ("sale", close_dialog_figures_reached_by_tab),
              "ShiftClosedAndOpenedHeard": ("sale", shift_closed_and_opened_heard)})
