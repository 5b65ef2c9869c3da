#!/usr/bin/python3
"""The keys in a table of the kit, pressed as the person presses them and
followed through the accessibility bus: Tab goes from the control before
the table through its rows' buttons, row after row (a row that came on top
later included), on to the control after it, and Shift+Tab back, in the
live tables and in the stock pages' tables of rows at hand; Ctrl+Tab
and Ctrl+Shift+Tab leave the table at once from any of its buttons; Escape
pressed in a table does what it does on the page.

  table_keys_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import bus


def table_holding(window, text):
    """The table with a cell whose name holds the text, in view or not."""
    return bus.wait_for(lambda: next((table for table in bus.find_all(window, "table", only_showing=False)
                                      if any(text in bus.name(cell) for row in bus.table_rows(table) for cell in row)),
                                     None), "a table holding %r" % text)


def row_stops(table):
    """The buttons of the table's rows, in the order a reader reads them."""
    return [button for row in bus.table_rows(table) for cell in row
            for button in bus.find_all(cell, "push button", only_showing=False)]


def focus_on(window, node, after):
    def there():
        return bus.has_focus(node)
    try:
        bus.wait_for(there, "the focus on %r" % bus.name(node))
    except bus.Failure:
        held = bus.focused(window)
        raise bus.Failure("after %s the focus is on %r, not on %r"
                          % (after, bus.name(held) if held else None, bus.name(node)))


def keys_pass_through(window, table, before, after):
    """Tab and Shift+Tab go through the table's buttons from the control
    before it to the one after it and back; Ctrl+Tab and Ctrl+Shift+Tab
    leave it from a button in its middle."""
    stops = row_stops(table)
    bus.check(stops, "the table's rows hold no button")
    bus.grab_focus(before)
    focus_on(window, before, "the reader gave it the focus")
    for stop in stops + [after]:
        bus.press_key(bus.TAB)
        focus_on(window, stop, "Tab")
    for stop in reversed([before] + stops):
        bus.press_key_with(bus.TAB, bus.SHIFT)
        focus_on(window, stop, "Shift+Tab")
    middle = stops[len(stops) // 2]
    for modifiers, target, keys in ((bus.CONTROL, after, "Ctrl+Tab"),
                                    (bus.CONTROL | bus.SHIFT, before, "Ctrl+Shift+Tab")):
        bus.grab_focus(middle)
        focus_on(window, middle, "the reader gave it the focus")
        bus.press_key_with(bus.TAB, modifiers)
        focus_on(window, target, keys)
    return middle


def purchases_let_the_keys_out(program):
    """The purchases, a new invoice on top of the seeded one: the table is
    the page's last control, so Tab goes on round to the window's top bar."""
    window = program.window()
    bus.add_purchase(program, window, "F-200", "سكر", "50")
    bus.take_keys(window, "مخزن المواد الأولية - الشاملة")
    table = table_holding(window, "F-200")
    bus.wait_for(lambda: "F-200" in bus.name(bus.table_rows(table)[0][1]), "the new purchase on top")
    keys_pass_through(window, table, bus.find(window, "push button", "فاتورة شراء"),
                      bus.find(window, "push button", "فتح وردية"))


def expenses_let_the_keys_out(program):
    """The expenses' log, a table of rows at hand, the last on its page."""
    window = program.window()
    bus.take_keys(window, "مخزن المواد الأولية - الشاملة")
    bus.do(bus.find(window, "page tab", "الهدر والمصروفات", only_showing=False))
    bus.do(bus.find(window, "radio button", "المصروفات التشغيلية"), "Toggle")
    keys_pass_through(window, table_holding(window, "إيجار"), bus.find(window, "push button", "تسجيل المصروف"),
                      bus.find(window, "push button", "فتح وردية"))


def products_let_the_keys_out(program):
    """The catalogue's products; Escape on a row's button goes back, as it
    does anywhere on the page."""
    window = program.window()
    bus.take_keys(window, "إدارة الأصناف والمنتجات")
    table = table_holding(window, "مهلبية")
    middle = keys_pass_through(window, table, bus.find(window, "push button", "إضافة", only_showing=False),
                               bus.find(window, "push button", "فتح وردية"))
    bus.grab_focus(middle)
    focus_on(window, middle, "the reader gave it the focus")
    bus.press_key(bus.ESCAPE)
    bus.find(window, "label", "القائمة الرئيسية")


if __name__ == "__main__":
    bus.main({"PurchasesLetTheKeysOut": ("stock", purchases_let_the_keys_out),
              "ExpensesLetTheKeysOut": ("stock", expenses_let_the_keys_out),
              "ProductsLetTheKeysOut": ("products", products_let_the_keys_out)})
