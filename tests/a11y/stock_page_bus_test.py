#!/usr/bin/python3
"""The stock page through the accessibility bus, as a screen reader reads
and works it: the buttons of the tables' rows, found under their rows and
pressed; the count sheet's fields, set in row order with their units; the
drop-downs, named by their labels; the tab bar's arrows, named by the way
they move the tabs; the low-stock signs, saying their warning.

  stock_page_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import bus

MATERIALS = ["أرز", "بصل", "بيض", "جبن", "حليب", "دقيق", "زبدة", "زيت", "سكر", "طماطم", "قهوة مطحونة", "ملح"]
SUPPLIERS = ["المورد الأول", "المورد الثاني"]


def open_tab(window, caption):
    bus.do(bus.find(window, "page tab", caption))


def open_section(window, caption):
    bus.do(bus.find(window, "check box", caption), "Toggle")


def rows_of(table):
    """The table's cells row by row: a row starts at each cell of the first
    column, which says so in its description."""
    rows = []
    cells = list(bus.children(table))
    for cell in cells:
        if not rows or bus.description(cell) == bus.description(cells[0]):
            rows.append([])
        rows[-1].append(cell)
    return rows


def table_of_rows(window, first_cells):
    """The rows of the table whose rows start with these texts, once it shows them."""
    def shown():
        for table in bus.find_all(window, "table"):
            rows = rows_of(table)
            if [bus.name(row[0]) for row in rows] == first_cells:
                return rows
        return None
    return bus.wait_for(shown, "a table of the rows %s" % first_cells)


def row_with(window, text):
    """The first row of the tables that has a cell whose name holds the text."""
    return bus.wait_for(lambda: next((row for table in bus.find_all(window, "table") for row in rows_of(table)
                                      if any(text in bus.name(cell) for cell in row)), None),
                        "a row with %r" % text)


def row_button(row, name):
    """The row's one button of that name, under one of its cells."""
    found = [button for cell in row for button in bus.find_all(cell, "push button", name)]
    bus.check(len(found) == 1, "row %r: %d buttons %r" % (bus.name(row[0]), len(found), name))
    return found[0]


def dialog(program, title):
    return bus.wait_for(lambda: next((w for w in program.windows()
                                      if bus.role(w) == "dialog" and bus.name(w) == title), None),
                        "the dialog %r" % title)


def answer(program, title, button, check=lambda dialog: None):
    """Waits for the dialog, checks it, closes it with the button."""
    shown = dialog(program, title)
    check(shown)
    bus.do(bus.find(shown, "push button", button))
    bus.wait_for(lambda: bus.gone(shown), "the dialog %r to close" % title)


def says(name):
    """The dialog has a text naming the row."""
    return lambda shown: bus.check(bus.find_all(shown, "label", name, exact=False),
                                   "the dialog names %r" % name)


def edits(name, field):
    return lambda shown: bus.check(bus.text_of(bus.find(shown, "text", field)) == name,
                                   "the dialog edits %r" % name)


def edit_and_stop_each(program, rows, kind, name_field):
    """Each row's pencil edits that row and its bin asks to stop that row:
    the materials' and the suppliers' tables."""
    for row in rows:
        name = bus.name(row[0])
        bus.do(row_button(row, "تعديل"))
        answer(program, "تعديل " + kind, "إلغاء", edits(name, name_field))
        bus.do(row_button(row, "حذف"))
        answer(program, "إيقاف " + kind, "إلغاء", says(name))


def row_buttons_of_the_stock_tables(program):
    window = program.window()
    open_tab(window, "المواد والموردون")
    edit_and_stop_each(program, table_of_rows(window, MATERIALS), "مادة", "اسم المادة *")
    open_section(window, "الموردون")
    edit_and_stop_each(program, table_of_rows(window, SUPPLIERS), "مورد", "الاسم *")

    open_tab(window, "المشتريات")
    purchase = row_with(window, "F-100")
    bus.do(row_button(purchase, "عرض البنود"))
    answer(program, "بنود الفاتورة", "إغلاق", says("دقيق"))
    bus.do(row_button(purchase, "إلغاء (حركة عكسية)"))
    answer(program, "إلغاء فاتورة الشراء", "رجوع")

    open_tab(window, "الهدر والمصروفات")
    open_section(window, "المصروفات التشغيلية")
    expense = row_with(window, "إيجار الشهر")
    bus.do(row_button(expense, "إلغاء"))
    bus.find(window, "table cell", "ملغى")


def count_sheet(window):
    """The count sheet's rows, once loaded."""
    bus.do(bus.find(window, "push button", "تحميل ورقة الجرد"))
    return table_of_rows(window, MATERIALS)


def count_sheet_fields_set_in_row_order(program):
    window = program.window()
    open_tab(window, "الجرد")
    rows = count_sheet(window)
    # Each row: the material, then its quantity field and its unit, named for it.
    for row in rows:
        material = bus.name(row[0])
        fields = [cell for cell in row if bus.role(cell) in ("text", "combo box")]
        bus.check([(bus.role(f), bus.name(f)) for f in fields]
                  == [("text", "الفعلي: " + material), ("combo box", "وحدة الإدخال: " + material)],
                  "row %r reads %s" % (material, [(bus.role(f), bus.name(f)) for f in fields]))
    flour = next(row for row in rows if bus.name(row[0]) == "دقيق")
    sugar = next(row for row in rows if bus.name(row[0]) == "سكر")
    oil = next(row for row in rows if bus.name(row[0]) == "زيت")

    def field(row):
        return next(cell for cell in row if bus.role(cell) == "text")

    def unit(row):
        return next(cell for cell in row if bus.role(cell) == "combo box")

    def chosen(row):
        return [bus.name(entry) for entry in bus.children(unit(row)) if bus.selected(entry)]

    # Counted in the bigger unit of the family at first; only the family's units offered.
    bus.check([bus.name(e) for e in bus.children(unit(oil))] == ["ml", "L"] and chosen(oil) == ["L"],
              "the oil's units: %s, chosen %s" % ([bus.name(e) for e in bus.children(unit(oil))], chosen(oil)))
    # Set while its editor is open (a press opens it): the editor shows it,
    # and closing it keeps it.
    bus.do(field(flour))
    editor = bus.wait_for(lambda: next(iter(bus.children(field(flour))), None), "the flour's editor")
    bus.set_text(field(flour), "2.5")
    bus.wait_for(lambda: bus.text_of(editor) == "2.5", "the flour's editor to read 2.5")
    bus.wait_for(lambda: "+" in bus.name(flour[-1]), "the flour's difference to show more found")
    bus.set_text(field(sugar), "750")
    bus.wait_for(lambda: bus.text_of(field(flour)) == "2.5", "the flour's count to stay 2.5")
    bus.do(next(entry for entry in bus.children(unit(sugar)) if bus.name(entry) == "g"))
    bus.wait_for(lambda: chosen(sugar) == ["g"], "the sugar counted in grams")

    bus.do(bus.find(window, "push button", "اعتماد الجرد"))
    # Approved, the sheet loads afresh: the ledger now holds what was
    # counted, in what it was counted in.
    def counted():
        theoretical = {bus.name(row[0]): bus.name(row[1]) for row in table_of_rows(window, MATERIALS)}
        return "2.5 kg" in theoretical["دقيق"] and "750 g" in theoretical["سكر"]
    bus.wait_for(counted, "the ledger to hold 2.5 kg of flour and 750 g of sugar")


def choose(drop_down, text):
    """Presses the drop-down's entry that starts with the text; gives the
    entry's whole text."""
    entry = bus.wait_for(lambda: next((e for e in bus.children(drop_down) if bus.name(e).startswith(text)), None),
                         "the entry %r" % text)
    bus.do(entry)
    return bus.name(entry)


def reads(drop_down, label, shown):
    """Named by its label, with the entry it shows selected among its entries."""
    bus.check(bus.name(drop_down) == label, "the drop-down %r is named %r" % (label, bus.name(drop_down)))
    bus.wait_for(lambda: [bus.name(e) for e in bus.children(drop_down) if bus.selected(e)] == [shown],
                 "the drop-down %r to show %r" % (label, shown))


def drop_downs_named_by_their_labels(program):
    window = program.window()
    open_tab(window, "الوصفات")
    product = bus.find(window, "combo box", "المنتج")
    coffee = choose(product, "قهوة")
    reads(product, "المنتج", coffee)
    bus.do(bus.find(window, "push button", "إضافة مكوّن"))
    line = bus.find(window, "combo box", "المادة")
    reads(line, "المادة", choose(line, "دقيق"))
    reads(product, "المنتج", coffee)

    open_tab(window, "المشتريات")
    bus.do(bus.find(window, "push button", "فاتورة شراء"))
    purchase = dialog(program, "فاتورة شراء جديدة")
    line = bus.find(purchase, "combo box", "المادة")
    reads(line, "المادة", choose(line, "سكر"))
    answer(program, "فاتورة شراء جديدة", "إلغاء")


def tab_arrows_named_by_the_way_they_move(program):
    window = program.window()
    tabs = bus.find(window, "page tab list")
    last = bus.find(tabs, "page tab", "التقارير")  # the far end of a right-to-left bar, out of view
    for arrow, moves in (("مرّر لليسار", lambda before, after: after > before),
                         ("مرّر لليمين", lambda before, after: after < before)):
        before = bus.extents(last)[0]
        bus.do(bus.find(tabs, "push button", arrow))
        bus.wait_for(lambda: moves(before, bus.extents(last)[0]), "%r to move the tabs that way" % arrow)


def low_stock_signs_say_their_warning(program):
    window = program.window()
    open_tab(window, "المخزون")
    rows = table_of_rows(window, MATERIALS)
    signs = {bus.name(row[0]): bus.name(row[-1]) for row in rows}
    # Rice is above its minimum; flour below it; the rest have none in stock.
    bus.check(signs["أرز"] == "" and all(sign == "مخزون ناقص" for name, sign in signs.items() if name != "أرز"),
              "the low-stock cells read %s" % signs)


if __name__ == "__main__":
    bus.main({"RowButtonsOfTheStockTables": ("stock", row_buttons_of_the_stock_tables),
              "CountSheetFieldsSetInRowOrder": ("stock", count_sheet_fields_set_in_row_order),
              "DropDownsNamedByTheirLabels": ("stock", drop_downs_named_by_their_labels),
              "TabArrowsNamedByTheWayTheyMove": ("stock 420x800", tab_arrows_named_by_the_way_they_move),
              "LowStockSignsSayTheirWarning": ("stock", low_stock_signs_say_their_warning)})
