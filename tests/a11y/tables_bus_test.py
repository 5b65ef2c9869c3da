#!/usr/bin/python3
"""A table's order as a screen reader meets it: a busy table says once as it
opens how many lines it holds and the amount due; each change to the order
(a tile, − and +, a draft removed, a saved line changed or cancelled) is
heard once with the line and the running total; the close dialog's amounts
are reached by Tab and heard with what they are the amounts of, and its
payment methods are choices of which one is chosen; the table's closing is
heard on the floor, after the floor came on top, where a reader that falls
behind on a page's many changes still hears it.

  tables_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import time

import pyatspi

import bus

ORDER_SEARCH = "البحث باسم المنتج"
CLOSE_DIALOG = "كشف حساب الطاولة النهائي"
CLOSED = "تم إغلاق حساب الطاولة وطباعة الفاتورة"
# Orca 43 drops an object's "showing" (a message) that more than this many
# events wait behind when it comes to it.
READER_FLOOD = 50


def open_table(window):
    """Table 1 opened from the floor, once its products are there."""
    bus.do(bus.find(window, "push button", "طاولة 1", exact=False))
    bus.find(window, "text", ORDER_SEARCH)
    return products(window)


def products(window):
    grid = bus.find(window, bus.GRID)
    bus.wait_for(lambda: bus.find_all(grid, "push button"), "the products")
    return grid


def button(window, name):
    return bus.find(window, "push button", name)


def order_changes_heard_once(program):
    """Each change is heard once, in order, with the product, its quantity
    (or its going) and the table's total."""
    window = program.window()
    grid = open_table(window)
    with bus.Heard() as fresh, bus.NamesHeard() as kept:
        heard, steps = bus.heard_in_order(fresh, kept)
        # Tiles by Return: the keyboard lands on the first one, شاي at 2.50.
        bus.grab_focus(grid)
        bus.wait_for(lambda: bus.has_focus(grid), "the products to take the focus")
        heard("شاي، الكمية 1، المستحق 2.50 ج", lambda: bus.press_key(bus.RETURN))
        heard("شاي، الكمية 2، المستحق 5.00 ج", lambda: bus.press_key(bus.RETURN))
        heard("شاي، الكمية 1، المستحق 2.50 ج", lambda: bus.do(button(window, "إنقاص: شاي")))
        heard("شاي، الكمية 2، المستحق 5.00 ج", lambda: bus.do(button(window, "زيادة: شاي")))
        heard("حذف الصنف: شاي، المستحق 0.00 ج", lambda: bus.do(button(window, "إزالة: شاي")))
        heard("قهوة، الكمية 1، المستحق 3.50 ج", lambda: bus.do(bus.find(grid, "push button", "قهوة")))
        heard("تم حفظ الطلب وطباعته", lambda: bus.do(button(window, "حفظ الطلب")))
        # The saved line: its changes come back from the database.
        heard("قهوة، الكمية 2، المستحق 7.00 ج", lambda: bus.do(button(window, "زيادة: قهوة")))
        heard("قهوة، الكمية 1، المستحق 3.50 ج", lambda: bus.do(button(window, "إنقاص: قهوة")))
        heard("إلغاء الصنف: قهوة، المستحق 0.00 ج", lambda: bus.do(button(window, "إلغاء الصنف: قهوة")))
        # Something else is heard after it, so that a second hearing of
        # the last would have come by now.
        heard("شاي، الكمية 1، المستحق 2.50 ج", lambda: bus.do(bus.find(grid, "push button", "شاي")))
        bus.check(fresh.messages == steps, "heard %s, not %s" % (fresh.messages, steps))
        bus.check(kept.messages == steps, "kept %s, not %s" % (kept.messages, steps))


def opening_a_busy_table_heard_once(program):
    """A table opened with saved lines is heard once with how many it holds
    and the amount due, as the screen shows it, after its page has come;
    an empty one says nothing of it. What is done on it later is heard as
    itself, the opening not again: a dish, a save and the lines' refresh
    after it, and a print heard after those."""
    window = program.window()
    holds = "على الطاولة صنفان، المستحق 6.00 ج"
    with bus.Heard() as fresh, bus.NamesHeard() as kept:
        heard, steps = bus.heard_in_order(fresh, kept)
        grid = open_table(window)
        heard("قهوة، الكمية 1، المستحق 3.50 ج", lambda: bus.do(bus.find(grid, "push button", "قهوة")))
        heard("شاي، الكمية 1، المستحق 6.00 ج", lambda: bus.do(bus.find(grid, "push button", "شاي")))
        heard("تم حفظ الطلب وطباعته", lambda: bus.do(button(window, "حفظ الطلب")))
        bus.do(button(window, "العودة للطاولات"))
        heard(holds, lambda: open_table(window))
        grid = products(window)
        heard("قهوة، الكمية 1، المستحق 9.50 ج", lambda: bus.do(bus.find(grid, "push button", "قهوة")))
        heard("تم حفظ الطلب وطباعته", lambda: bus.do(button(window, "حفظ الطلب")))
        heard("تم إرسال الكشف المؤقت للطباعة", lambda: bus.do(button(window, "طباعة الطلبات المحفوظة")))
        for listener in (fresh, kept):
            told = [said for said in listener.messages if said.startswith("على الطاولة")]
            bus.check(told == [holds], "the table's opening was heard as %s, not once as %r" % (told, holds))


def checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


TABS = 20


def coffee_saved_and_closing(program, window, grid, saved):
    """Orders a coffee, saves the order (heard as saved) and opens the
    account's close dialog, which it gives."""
    bus.do(bus.find(grid, "push button", "قهوة"))
    with bus.Heard() as fresh:
        bus.do(button(window, "حفظ الطلب"))
        fresh.wait(saved)
    bus.do(button(window, "إغلاق الحساب"))
    return bus.dialog(program, CLOSE_DIALOG)


def close_dialog_read_and_closing_heard(program):
    """The close dialog: Tab meets each amount heard with its line, and the
    amount due with its caption; cash and transfer are radio buttons, one
    chosen. Its closing is heard on the floor once the floor is on top,
    with few enough events behind it for a reader that fell behind."""
    window = program.window()
    grid = open_table(window)
    shown = coffee_saved_and_closing(program, window, grid, "تم حفظ الطلب وطباعته")
    bus.take_keys(shown, CLOSE_DIALOG)
    with bus.Focus() as focus:
        met = [bus.name(focus.press_tab()) for _ in range(TABS)]
    for figure in ("1 × قهوة: 3.50", "الصافي المستحق: 3.50 ج"):
        bus.check(figure in met, "Tab met %s, not %r" % (met, figure))

    cash = bus.find(shown, "radio button", "نقدي")
    transfer = bus.find(shown, "radio button", "تحويل بنكي")
    bus.check(checked(cash) and not checked(transfer), "cash is not the one chosen")
    bus.do(transfer, "Toggle")
    bus.wait_for(lambda: checked(transfer) and not checked(cash), "transfer alone chosen")
    bus.do(cash, "Toggle")
    bus.wait_for(lambda: checked(cash) and not checked(transfer), "cash alone chosen again")

    with bus.Told("object", "window", "focus") as told, bus.Heard() as fresh:
        bus.do(button(shown, "تأكيد وإغلاق"))
        floor_back = bus.find(window, "push button", "العودة للرئيسية (ESC)")
        bus.wait_for(lambda: bus.has_focus(floor_back), "the floor to take the focus")
        fresh.wait(CLOSED)
        events = wait_for_quiet(told)
    said = [i for i, (kind, role, name, detail) in enumerate(events)
            if kind == "object:state-changed:showing" and detail and role == "notification" and name.startswith(CLOSED)]
    bus.check(len(said) == 1, "the closing was heard %d times: %s" % (len(said), [events[i] for i in said]))
    entered = max(i for i, (kind, role, name, detail) in enumerate(events)
                  if kind == "object:state-changed:focused" and detail and name == "العودة للرئيسية (ESC)")
    bus.check(said[0] > entered, "the closing was heard before the floor took the focus")
    behind = len(events) - said[0] - 1
    bus.check(behind < READER_FLOOD, "%d events came right behind the closing: %s" % (behind, events[said[0]:][:60]))


def keys_on_the_floor_after_the_invoices_print_dialog(program):
    """With no printer, a table's invoice goes through the system's print
    dialog. That dialog cancelled, the floor that came on top meanwhile has
    the keys on its own first control, not on the status bar's, and the
    floor's Escape takes the cashier home."""
    window = program.window()
    grid = open_table(window)
    printing = bus.find(window, "check box", "طباعة الطلب عند الحفظ")
    bus.do(printing, "Toggle")
    bus.wait_for(lambda: not checked(printing), "printing on save turned off")
    shown = coffee_saved_and_closing(program, window, grid, "تم حفظ الطلب")
    bus.do(button(shown, "تأكيد وإغلاق"))
    printer = bus.dialog(program, "اطبع")
    bus.wait_for(lambda: printer.getState().contains(pyatspi.STATE_ACTIVE), "the print dialog to take the keys")
    bus.press_key(bus.ESCAPE)
    bus.wait_for(lambda: bus.gone(printer), "the print dialog to close")
    floor_back = bus.find(window, "push button", "العودة للرئيسية (ESC)")
    bus.wait_for(lambda: bus.has_focus(floor_back), "the floor's first control to take the keys")
    bus.press_key(bus.ESCAPE)
    bus.wait_for(lambda: bus.find_all(window, "push button", "شاشة البيع", exact=False), "the home menu")


def keys_on_the_search_and_spaces_change_nothing(window, after):
    """The keys are on the order's search (the page's start), and two Spaces
    there change no saved line: the coffee is still on the order, once."""
    search = bus.find(window, "text", ORDER_SEARCH)
    try:
        bus.wait_for(lambda: bus.has_focus(search), "the focus on the order's search")
    except bus.Failure:
        held = bus.keys_on(window)
        raise bus.Failure("after %s the keys are on %r, not on the search"
                          % (after, bus.name(held) if held else None))
    for _ in range(2):
        bus.press_key(bus.SPACE)
    bus.wait_for(lambda: bus.text_of(search) == "  ", "the two Spaces in the search")
    bus.check(len(bus.find_all(window, "push button", "زيادة: قهوة")) == 1, "the saved coffee changed")


def saved_lines_safe_from_a_table_opened_by_space(program):
    """Table 1 with a coffee sent to the kitchen, opened from the floor with
    Space on its card: its page gives the keys to its search once it shows,
    and the next two Spaces change no line (they went to the first line's
    "إلغاء الصنف" and cancelled the coffee)."""
    window = program.window()
    grid = open_table(window)
    bus.do(bus.find(grid, "push button", "قهوة"))
    with bus.Heard() as fresh:
        bus.do(button(window, "حفظ الطلب"))
        fresh.wait("تم حفظ الطلب وطباعته")
    bus.do(button(window, "العودة للطاولات"))
    card = bus.find(window, "push button", "طاولة 1", exact=False)
    bus.grab_focus(card)
    bus.wait_for(lambda: bus.has_focus(card), "the focus on the table's card")
    bus.press_key(bus.SPACE)
    keys_on_the_search_and_spaces_change_nothing(window, "the table opened by Space")


def saved_lines_safe_after_a_tickets_print_dialog(program):
    """With no printer, the new lines' ticket goes through the system's
    print dialog. Saved with Space and the dialog cancelled with Escape, the
    keys are on the order's search, and a reader is told so: not on the new
    line's "إلغاء الصنف", nor on "حفظ الطلب", which stays off until the next
    dish and takes no keys. So on a new table, whose save starts a visit,
    and on a busy one alike."""
    window = program.window()
    open_table(window)
    search = bus.find(window, "text", ORDER_SEARCH)
    for dish, table in (("قهوة", "a new table"), ("شاي", "a busy table")):
        bus.set_text(search, "")
        bus.do(bus.find(products(window), "push button", dish))
        with bus.Told("object:state-changed:focused") as told:
            bus.escaped_dialog(program, button(window, "حفظ الطلب"), "اطبع")
            bus.wait_for(lambda: window.getState().contains(pyatspi.STATE_ACTIVE),
                         "the window to take the keys again")
            keys_on_the_search_and_spaces_change_nothing(window, "the ticket's print dialog on " + table)
            focused = [(role, name) for _, role, name, detail in told.received() if detail]
        bus.check(focused[-1:] == [("text", ORDER_SEARCH)],
                  "on %s a reader was told of the focus on %s, the search last" % (table, focused))


def wait_for_quiet(told, quiet=1.0):
    """The events told until none has come for a second: what a reader
    would still have to take in behind the last of them."""
    count, since = -1, time.monotonic()
    deadline = since + bus.PATIENCE
    while True:
        events = told.received()
        now = time.monotonic()
        if len(events) != count:
            count, since = len(events), now
        elif now - since >= quiet:
            return events
        bus.check(now < deadline, "the program never went quiet")
        time.sleep(0.05)


if __name__ == "__main__":
    bus.main({"OrderChangesHeardOnce": ("tables", order_changes_heard_once),
              "OpeningABusyTableHeardOnce": ("tables", opening_a_busy_table_heard_once),
              "CloseDialogReadAndClosingHeard": ("tables", close_dialog_read_and_closing_heard),
              "KeysOnTheFloorAfterTheInvoicesPrintDialog": ("tables-unprinted",
                                                            keys_on_the_floor_after_the_invoices_print_dialog),
              "SavedLinesSafeFromATableOpenedBySpace": ("tables", saved_lines_safe_from_a_table_opened_by_space),
              "SavedLinesSafeAfterATicketsPrintDialog": ("tables-unprinted",
                                                         saved_lines_safe_after_a_tickets_print_dialog)})
