#!/usr/bin/python3
"""A reader keeps its place in a list that changes under it, through the
accessibility bus: the objects of the sale screen's cart lines and of a
table's order lines that a reader holds stay the same live objects, with
their names, while another line's quantity changes, a product is added and
another line is taken away; a line that changes says its new figures in
the objects it had; the buttons of a row of a kit's table stay while
another row is edited; the cells of a kit's table that a reader holds
stay the same live objects, with their row's texts at the row's new place,
while rows are taken away or put in above them, and a cell of a row that
goes is told gone.

  lines_kept_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import pyatspi

import bus


def alive(node):
    """The object is still one the program answers for."""
    try:
        return not node.getState().contains(pyatspi.STATE_DEFUNCT) and node.getRoleName() != ""
    except Exception:
        return False


class Held:
    """The objects of a line as a reader holds them: each with its role,
    its name and whether it showed."""

    def __init__(self, line):
        self.line = line
        self.parts = [(part, bus.role(part), bus.name(part), bus.showing(part))
                      for part in bus.walk(line, only_showing=False)]

    def check_kept(self, what, texts_may_change=False):
        """Every object still lives, in its role, with its name (a label's
        may change in a line whose figures changed), showing as it did."""
        for part, role, name, showing in self.parts:
            bus.check(alive(part), "%s: the %s %r the reader held died" % (what, role, name))
            bus.check(bus.role(part) == role, "%s: the %s %r is now a %s" % (what, role, name, bus.role(part)))
            if role != "label" or not texts_may_change:
                bus.check(bus.name(part) == name, "%s: the %s %r reads %r" % (what, role, name, bus.name(part)))
            bus.check(bus.showing(part) == showing, "%s: the %s %r %s" % (
                what, role, name, "no longer shows" if showing else "shows now"))

    def label(self, starting):
        return next(part for part, role, name, _ in self.parts if role == "label" and name.startswith(starting))


def products(window):
    """The product cards, as they stand now."""
    return bus.wait_for(lambda: bus.find_all(bus.find(window, bus.GRID), "push button"), "the products")


def press_products(window, count):
    cards = products(window)
    for card in cards[:count]:
        bus.do(card)
    return cards


# --- the sale screen's cart --------------------------------------------------

def cart_lines(window):
    """The cart's lines (each a remove button's line), in their order."""
    return [button.parent for button in bus.find_all(window, "push button", "حذف الصنف: ", exact=False)]


def wait_for_cart(window, count):
    return bus.wait_for(lambda: len(cart_lines(window)) == count and cart_lines(window), "a cart of %d lines" % count)


def product_of(line):
    remove = next(part for part in bus.walk(line) if bus.name(part).startswith("حذف الصنف: "))
    return bus.name(remove).split(": ", 1)[1]


def cart_lines_kept(program):
    window = program.window()
    cards = press_products(window, 3)
    lines = wait_for_cart(window, 3)
    held = [Held(line) for line in lines]
    changed = product_of(lines[2])

    # Another line's quantity changes: the others are untouched, and the
    # changed one says its new figures in the objects it had.
    bus.do(bus.find(window, "push button", "زيادة الكمية: " + changed))
    bus.find(window, "label", "2 × ", exact=False)
    for number, line in enumerate(held[:2]):
        line.check_kept("line %d after another's quantity changed" % (number + 1))
    held[2].check_kept("the changed line", texts_may_change=True)
    bus.check(bus.name(held[2].label("1 × ")).startswith("2 × "), "the changed line's sum was not shown in place")

    # A product added: every line held stays.
    bus.do(cards[3])
    wait_for_cart(window, 4)
    for number, line in enumerate(held):
        line.check_kept("line %d after a product was added" % (number + 1), texts_may_change=number == 2)

    # A line taken away: the others stay.
    bus.do(bus.find(window, "push button", "حذف الصنف: " + product_of(lines[1])))
    wait_for_cart(window, 3)
    held[0].check_kept("line 1 after line 2 went")
    bus.check(not alive(held[1].line) or bus.gone(held[1].line), "the line taken away still shows")


# --- a table's order -----------------------------------------------------------

def order_lines(window):
    """The order's lines (each a plus button's line), in their order."""
    return [button.parent for button in bus.find_all(window, "push button", "زيادة: ", exact=False)]


def wait_for_order(window, count):
    return bus.wait_for(lambda: len(order_lines(window)) == count and order_lines(window),
                        "an order of %d lines" % count)


def order_lines_kept(program):
    """The same under a table's order; and the product a reader pressed
    stays where it was."""
    window = program.window()
    cards = products(window)
    bus.do(cards[0])
    wait_for_order(window, 1)
    bus.do(products(window)[1])
    lines = wait_for_order(window, 2)
    held = [Held(line) for line in lines]

    # Each line's buttons say which product they act on, the one it names first.
    for line in lines:
        product = bus.name(bus.find_all(line, "label")[0])
        buttons = [bus.name(button) for button in bus.find_all(line, "push button", only_showing=False)]
        bus.check(buttons and all(name.endswith(": " + product) for name in buttons),
                  "the buttons of the line of %r are named %s" % (product, buttons))
    bus.do(bus.find(lines[1], "push button", "زيادة: ", exact=False))
    bus.find(window, "label", "2 × ", exact=False)
    held[0].check_kept("line 1 after line 2's quantity changed")
    held[1].check_kept("the changed line", texts_may_change=True)
    bus.check(bus.name(held[1].label("1 × ")).startswith("2 × "), "the changed line's sum was not shown in place")

    bus.do(products(window)[2])
    wait_for_order(window, 3)
    held[0].check_kept("line 1 after a product was added")
    held[1].check_kept("line 2 after a product was added", texts_may_change=True)
    bus.check(alive(cards[0]) and bus.showing(cards[0]), "the product first pressed died under the reader")


# --- a table of the kit (the catalogue's products) --------------------------

def table_rows_kept(program):
    """The buttons of a row a reader holds in a list of the kit stay while
    another row is edited and saved; the edited row's button says it acts
    on the row as it is now."""
    window = program.window()
    held = bus.row_button(window, "تعديل", "شاي")
    kept = Held(held)
    bus.do(bus.row_button(window, "تعديل", "مهلبية"))
    name = bus.find(window, "text", "اسم المنتج *", only_showing=False)
    bus.wait_for(lambda: bus.text_of(name) == "مهلبية", "the form filled with the product")
    bus.set_text(bus.find(window, "text", "السعر المستهدف *", only_showing=False), "99")
    bus.do(bus.find(window, "push button", "تحديث البيانات", only_showing=False))
    bus.find(window, "table cell", "99.00", exact=False, only_showing=False)
    kept.check_kept("the row of another product after one was edited")


# --- the cells of a kit's table ------------------------------------------------

def table_holding(window, text):
    """The table with a cell whose name holds the text, in view or not."""
    return bus.wait_for(lambda: next((table for table in bus.find_all(window, "table", only_showing=False)
                                      if any(text in bus.name(cell) for row in bus.table_rows(table) for cell in row)),
                                     None), "a table holding %r" % text)


class HeldCells:
    """The cells of some rows of a table as a reader holds them: each with
    its name, row and column."""

    def __init__(self, table, rows):
        self.table = table
        every = bus.table_rows(table)
        self.cells = [(cell, bus.name(cell), row, column)
                      for row in rows for column, cell in enumerate(every[row])]

    def check_moved(self, what, by):
        """Read afresh, the table gives each cell held at its row's new
        place, the same live object, saying its row's texts and its new row."""
        rows = bus.table_rows(self.table)
        for cell, name, row, column in self.cells:
            bus.check(alive(cell), "%s: the cell %r of row %d died" % (what, name, row))
            bus.check(bus.name(cell) == name, "%s: the cell %r reads %r" % (what, name, bus.name(cell)))
            place = bus.table_place(cell)[:2]
            bus.check(place == (row + by, column), "%s: the cell %r of row %d stands at %s, not at row %d" % (
                what, name, row, place, row + by))
            bus.check(rows[row + by][column] == cell, "%s: the table gives another object for the cell %r at row %d"
                      % (what, name, row + by))


class ToldGone:
    """Listens for objects told that they no longer show."""

    def __init__(self):
        self.hidden = []
        pyatspi.Registry.registerEventListener(self._hidden, "object:state-changed:showing")

    def _hidden(self, event):
        if not event.detail1:
            self.hidden.append(event.source)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        pyatspi.Registry.deregisterEventListener(self._hidden, "object:state-changed:showing")

    def told(self, node):
        return node in self.hidden


def table_cells_kept_when_a_row_above_goes(program):
    """The products' cells a reader holds stay while a product above them
    is deleted; the cells of the deleted product are told they went.
    Another reader reads the whole table meanwhile."""
    with bus.Reader():
        cells_kept_when_a_row_above_goes(program)


def cells_kept_when_a_row_above_goes(program):
    window = program.window()
    table = table_holding(window, "شاي")
    below = HeldCells(table, [4, 11])
    gone = HeldCells(table, [0])
    with ToldGone() as told:
        bus.do(bus.row_button(window, "حذف", "شاي"))
        bus.wait_for(lambda: bus.name(bus.table_rows(table)[0][0]) == "قهوة", "the first product to go")
        below.check_moved("after a product above was deleted", -1)
        for cell, name, row, column in gone.cells:
            bus.wait_for(lambda: told.told(cell), "the cell %r of the deleted product to be told it went" % name)
            bus.check(not alive(cell) or bus.gone(cell), "the cell %r of the deleted product still shows" % name)


def table_cells_kept_when_a_row_comes_on_top(program):
    """The purchases, newest first: the cells a reader holds of an invoice
    stay while a new invoice comes on top."""
    window = program.window()
    bus.do(bus.find(window, "page tab", "المشتريات", only_showing=False))
    table = table_holding(window, "F-100")
    held = HeldCells(table, [0])
    bus.add_purchase(program, window, "F-200", "سكر", "50")
    bus.wait_for(lambda: "F-200" in bus.name(bus.table_rows(table)[0][1]), "the new purchase on top")
    held.check_moved("after a purchase came on top", 1)


if __name__ == "__main__":
    bus.main({"CartLinesKept": ("sale", cart_lines_kept),
              "OrderLinesKept": ("table", order_lines_kept),
              "TableRowsKept": ("products", table_rows_kept),
              "TableCellsKeptWhenARowAboveGoes": ("products", table_cells_kept_when_a_row_above_goes),
              "TableCellsKeptWhenARowComesOnTop": ("stock", table_cells_kept_when_a_row_comes_on_top)})
