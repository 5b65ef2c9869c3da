#!/usr/bin/python3
"""The stock page through the accessibility bus, as a screen reader reads
and works it: the tables, answering as tables (rows, columns, headers), the
buttons of their rows found under their rows, each saying its row, and
pressed; the count sheet's fields, set in row order with their units; the
drop-downs, named by their labels; the tabs and the bar's arrows, showing
as the bar has them in view; the low-stock signs, saying their warning; a
long recipe's save in view and its head brought into view; a purchase refused, heard as it is
refused, with the field at fault saying why and keeping the focus; the
purchase's fields showing only while in view.

  stock_page_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import pyatspi

import bus

MATERIALS = ["أرز", "بصل", "بيض", "جبن", "حليب", "دقيق", "زبدة", "زيت", "سكر", "طماطم", "قهوة مطحونة", "ملح"]
SUPPLIERS = ["المورد الأول", "المورد الثاني"]


def open_tab(window, caption):
    """Opens the tab, in the bar's view or not, as a reader does."""
    bus.do(bus.find(window, "page tab", caption, only_showing=False))


def open_section(window, caption):
    # The sections are choices of one row that exclude each other.
    bus.do(bus.find(window, "radio button", caption), "Toggle")


def table_with_rows(window, first_cells):
    """The table whose rows start with these texts, once it shows them."""
    def shown():
        return next((table for table in bus.find_all(window, "table")
                     if [bus.name(row[0]) for row in bus.table_rows(table)] == first_cells), None)
    return bus.wait_for(shown, "a table of the rows %s" % first_cells)


def table_of_rows(window, first_cells):
    """The rows of the table whose rows start with these texts, once it shows them."""
    return bus.table_rows(table_with_rows(window, first_cells))


def row_with(window, text):
    """The first row of the tables that has a cell whose name holds the text."""
    return bus.wait_for(lambda: next((row for table in bus.find_all(window, "table") for row in bus.table_rows(table)
                                      if any(text in bus.name(cell) for cell in row)), None),
                        "a row with %r" % text)


def plain(text):
    """The text without the isolates that keep a left-to-right run apart."""
    return text.replace("\u2068", "").replace("\u2069", "")


def row_button(row, action, row_name):
    """The row's one button that does the action, under one of its cells,
    named by the action and the row it acts on; in view or not, a reader
    presses it."""
    buttons = [button for cell in row for button in bus.find_all(cell, "push button", only_showing=False)]
    found = [button for button in buttons if plain(bus.name(button)) == action + ": " + row_name]
    bus.check(len(found) == 1, "row %r: %d buttons %r, among %s"
              % (bus.name(row[0]), len(found), action + ": " + row_name, [bus.name(b) for b in buttons]))
    return found[0]


def answer(program, title, button, check=lambda dialog: None):
    """Waits for the dialog, checks it, closes it with the button."""
    shown = bus.dialog(program, title)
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
        bus.do(row_button(row, "تعديل", name))
        answer(program, "تعديل " + kind, "إلغاء", edits(name, name_field))
        bus.do(row_button(row, "حذف", name))
        answer(program, "إيقاف " + kind, "إلغاء", says(name))


def row_buttons_of_the_stock_tables(program):
    window = program.window()
    open_tab(window, "المواد والموردون")
    edit_and_stop_each(program, table_of_rows(window, MATERIALS), "مادة", "اسم المادة *")
    open_section(window, "الموردون")
    edit_and_stop_each(program, table_of_rows(window, SUPPLIERS), "مورد", "الاسم *")

    open_tab(window, "المشتريات")
    purchase = row_with(window, "F-100")
    bus.do(row_button(purchase, "عرض البنود", "F-100"))
    answer(program, "بنود الفاتورة", "إغلاق", says("دقيق"))
    bus.do(row_button(purchase, "إلغاء (حركة عكسية)", "F-100"))
    answer(program, "إلغاء فاتورة الشراء", "رجوع")

    open_tab(window, "الهدر والمصروفات")
    open_section(window, "المصروفات التشغيلية")
    expense = row_with(window, "إيجار الشهر")
    bus.do(row_button(expense, "إلغاء", "إيجار"))
    bus.find(window, "table cell", "ملغى")


def count_sheet(window):
    """The count sheet's rows, once loaded."""
    bus.do(bus.find(window, "push button", "تحميل ورقة الجرد"))
    return table_of_rows(window, MATERIALS)


def count_sheet_fields_set_in_row_order(program):
    # Another reader reads the whole sheet meanwhile: approving it makes its
    # rows anew under that reader.
    with bus.Reader():
        set_count_sheet_fields_in_row_order(program)


def set_count_sheet_fields_in_row_order(program):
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
        return bus.chosen(unit(row))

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


def reads(drop_down, label, shown):
    """Named by its label, with the entry it shows selected among its entries."""
    bus.check(bus.name(drop_down) == label, "the drop-down %r is named %r" % (label, bus.name(drop_down)))
    bus.wait_for(lambda: bus.chosen(drop_down) == [shown],
                 "the drop-down %r to show %r" % (label, shown))


def drop_downs_named_by_their_labels(program):
    window = program.window()
    open_tab(window, "الوصفات")
    product = bus.find(window, "combo box", "المنتج")
    coffee = bus.choose(product, "قهوة")
    reads(product, "المنتج", coffee)
    bus.do(bus.find(window, "push button", "إضافة مكوّن"))
    line = bus.find(window, "combo box", "المادة")
    reads(line, "المادة", bus.choose(line, "دقيق"))
    reads(product, "المنتج", coffee)

    open_tab(window, "المشتريات")
    bus.do(bus.find(window, "push button", "فاتورة شراء"))
    purchase = bus.dialog(program, "فاتورة شراء جديدة")
    line = bus.find(purchase, "combo box", "المادة، البند 1")
    reads(line, "المادة، البند 1", bus.choose(line, "سكر"))
    answer(program, "فاتورة شراء جديدة", "إلغاء")


def wholly_inside(node, area):
    x, y, w, h = bus.extents(node)
    ax, ay, aw, ah = area
    return w > 0 and h > 0 and ax <= x and x + w <= ax + aw and ay <= y and y + h <= ay + ah


def recipe_head_and_save_in_view(program):
    """A laptop's screen: with ten ingredients the recipe's save shows,
    wholly in the window, and says so; its product, scrolled away with the
    ingredients added, comes back into view as it takes the keys."""
    window = program.window()
    bus.take_keys(window, "مخزن المواد الأولية - الشاملة")
    open_tab(window, "الوصفات")
    bus.choose(bus.find(window, "combo box", "المنتج"), "قهوة")
    lines = lambda: len(bus.find_all(window, "combo box", "المادة", only_showing=False))
    bus.wait_for(lambda: lines() == 1, "the new recipe's first ingredient")
    for count in range(2, 11):
        bus.do(bus.find(window, "push button", "إضافة مكوّن"))
        bus.wait_for(lambda: lines() == count, "ingredient %d" % count)
    area = bus.extents(window)
    save = bus.find(window, "push button", "حفظ الوصفة", only_showing=False)
    bus.wait_for(lambda: bus.showing(save) and wholly_inside(save, area),
                 "the save at %s to show within the window %s" % (bus.extents(save), area))
    # Tab goes round the window to the product, which comes into view.
    with bus.Focus() as focus:
        for _ in range(80):
            product = focus.press_tab()
            if (bus.role(product), bus.name(product)) == ("combo box", "المنتج"):
                break
        bus.check((bus.role(product), bus.name(product)) == ("combo box", "المنتج"), "Tab never reached the product")
    bus.wait_for(lambda: bus.showing(product) and wholly_inside(product, area),
                 "the product at %s to show within the window %s" % (bus.extents(product), area))


def uncovered(span, covers):
    """The parts of a span (start, end) that none of the covers takes."""
    parts = [span] if span[0] < span[1] else []
    for start, end in covers:
        parts = [part for s, e in parts for part in ((s, min(e, start)), (max(s, end), e)) if part[0] < part[1]]
    return parts


def tabs_show_as_the_bar_has_them_in_view(tabs):
    """A tab shows while some of it is in the bar, beside its arrows."""
    bar_x, _, bar_w, _ = bus.extents(tabs)
    arrows = [(x, x + w) for x, _, w, _ in map(bus.extents, bus.find_all(tabs, "push button"))]
    for tab in bus.find_all(tabs, "page tab", only_showing=False):
        x, _, w, _ = bus.extents(tab)
        in_view = bool(uncovered((max(x, bar_x), min(x + w, bar_x + bar_w)), arrows))
        bus.check(bus.showing(tab) == in_view, "the tab %r at %s says it %s" % (
            bus.name(tab), bus.extents(tab), "shows" if bus.showing(tab) else "does not show"))


def tab_arrows_move_the_tabs_into_view(program):
    window = program.window()
    tabs = bus.find(window, "page tab list")
    # The far end of a right-to-left bar: out of view, and saying so.
    last = bus.find(tabs, "page tab", "التقارير", only_showing=False)
    tabs_show_as_the_bar_has_them_in_view(tabs)
    bus.check(not bus.showing(last), "the last tab, at %s, says it shows" % (bus.extents(last),))
    for arrow, moves in (("مرّر لليسار", lambda before, after: after > before),
                         ("مرّر لليمين", lambda before, after: after < before)):
        before = bus.extents(last)[0]
        bus.do(bus.find(tabs, "push button", arrow))
        bus.wait_for(lambda: moves(before, bus.extents(last)[0]), "%r to move the tabs that way" % arrow)
    # The arrow that moves the tabs right brings the last into view.
    for _ in range(len(bus.find_all(tabs, "page tab", only_showing=False))):
        if bus.showing(last):
            break
        before = bus.extents(last)[0]
        bus.do(bus.find(tabs, "push button", "مرّر لليسار"))
        bus.wait_for(lambda: bus.extents(last)[0] > before, "the tabs to move right")
    bus.check(bus.showing(last), "the last tab never came into view")
    tabs_show_as_the_bar_has_them_in_view(tabs)


def row_cells_show_with_their_buttons(program):
    """A narrow window scrolls the materials' table sideways and the page
    down: a row's buttons show where their cell does, and only there."""
    window = program.window()
    open_tab(window, "المواد والموردون")
    table = table_with_rows(window, MATERIALS)
    for row in bus.table_rows(table):
        actions = row[-1]
        buttons = bus.find_all(actions, "push button", only_showing=False)
        bus.check(len(buttons) == 2, "row %r has buttons %s" % (bus.name(row[0]), [bus.name(b) for b in buttons]))
        for shown in [actions] + buttons:
            bus.check(bus.showing(shown) == bus.inside(shown, bus.extents(window)),
                      "%s %r at %s says it %s" % (bus.role(shown), bus.name(shown), bus.extents(shown),
                                                  "shows" if bus.showing(shown) else "does not show"))
        bus.check(all(bus.showing(b) == bus.showing(actions) for b in buttons),
                  "row %r: the cell %s shows, its buttons %s" % (
                      bus.name(row[0]), bus.showing(actions), [bus.showing(b) for b in buttons]))


def what_shows_is_in_view(program):
    """A short, narrow window: the cards below the fold, and all they hold,
    do not show; what shows is in the window."""
    window = program.window()
    area = bus.extents(window)
    for caption in ("المواد والموردون", "المخزون", "الهدر والمصروفات"):
        open_tab(window, caption)
        bus.wait_for(lambda: bus.find_all(window, "table") or bus.find_all(window, "combo box"), "the tab %r" % caption)
        out = [(bus.role(node), bus.name(node), bus.extents(node)) for node in bus.walk(window)
               if node != window and not bus.inside(node, area)
               and bus.extents(node)[2] > 0 and bus.extents(node)[3] > 0]
        bus.check(not out, "on %r, out of the window and said to show: %s" % (caption, out[:5]))
        wrong = bus.misplaced(window)
        bus.check(not wrong, "on %r: %s" % (caption, wrong[:5]))


INCOMPLETE = "أكمل بيانات كل البنود"


def new_purchase(program, window):
    open_tab(window, "المشتريات")
    bus.do(bus.find(window, "push button", "فاتورة شراء"))
    return bus.dialog(program, "فاتورة شراء جديدة")


def focused_text(focus):
    """The text field that took the focus last, once it holds it."""
    def holding():
        field = focus.last(("text",))
        return field if field is not None and field.getState().contains(pyatspi.STATE_FOCUSED) else None
    return bus.wait_for(holding, "a text field to take the focus")


def says_why(field, text):
    """The field says why it is refused."""
    bus.wait_for(lambda: text in bus.description(field), "%r to say %r" % (bus.name(field), text))


def purchase_refusals_heard_on_the_field_at_fault(program):
    window = program.window()
    with bus.Heard() as heard, bus.Focus() as focus:
        purchase = new_purchase(program, window)
        bus.choose(bus.find(purchase, "combo box", "المادة", exact=False), "سكر")
        save = bus.find(purchase, "push button", "حفظ وترحيل")
        # The line has no price: refused, heard each time, and its price
        # field takes the focus and says why.
        for times in (1, 2):
            bus.do(save)
            heard.wait(INCOMPLETE, times)
            price = focused_text(focus)
            says_why(price, INCOMPLETE)
        # Priced, it says nothing more.
        bus.set_text(price, "50")
        bus.wait_for(lambda: not bus.description(price), "the price to stop saying %r" % INCOMPLETE)

        # A day that is not in the calendar: refused in its words, heard,
        # said on the date field, which takes the focus, until it is mended.
        date = bus.find(purchase, "text", "التاريخ")
        held = bus.text_of(date)
        bus.set_text(date, held[:8] + "32")
        bus.do(save)
        heard.wait("لا يوجد هذا اليوم في التقويم")
        bus.check(focused_text(focus) == date, "the date field did not take the focus")
        says_why(date, "لا يوجد هذا اليوم في التقويم")
        bus.set_text(date, held[:-1])
        bus.press_key(ord(held[-1]))
        bus.wait_for(lambda: not bus.description(date), "the mended date to stop saying why it was refused")
    answer(program, "فاتورة شراء جديدة", "إلغاء")


def purchase_fields_show_while_in_view(program):
    """The purchase's fields, in a dialog too short for them: each shows
    while some of it is in the dialog's view, and only then."""
    window = program.window()
    purchase = new_purchase(program, window)
    for _ in range(3):
        bus.do(bus.find(purchase, "push button", "إضافة بند", only_showing=False))
    bus.wait_for(lambda: any(bus.extents(field)[2] > 0 and not bus.inside(field, bus.seen_area(field, purchase))
                             for field in bus.find_all(purchase, "text", only_showing=False)),
                 "a field to stand out of the dialog's view")
    wrong = bus.misplaced(purchase)
    bus.check(not wrong, "in the purchase: %s" % wrong[:5])
    answer(program, "فاتورة شراء جديدة", "إلغاء")


def answers_as_a_table(table, titles, rows):
    """The table's rows and columns, its column headers, and each cell at
    its row and column, whichever way a reader asks."""
    cells = table.queryTable()
    bus.check((cells.nRows, cells.nColumns) == (rows, len(titles)),
              "%d rows and %d columns, not %d and %d" % (cells.nRows, cells.nColumns, rows, len(titles)))
    bus.check(bus.column_titles(table) == titles, "the column headers read %s" % bus.column_titles(table))
    for r in range(cells.nRows):
        for c in range(cells.nColumns):
            cell = cells.getAccessibleAt(r, c)
            number = cell.getIndexInParent()
            # The bridge takes the row and column from the number alone,
            # past the last row for the last row's cells; it gets an answer.
            cells.getRowColumnExtentsAtIndex(number)
            bus.check(table.getChildAtIndex(number) == cell and cells.getIndexAt(r, c) == number
                      and (cells.getRowAtIndex(number), cells.getColumnAtIndex(number)) == (r, c),
                      "the cell at %d, %d (%r) is child %d, said to be at %d, %d" % (
                          r, c, bus.name(cell), number, cells.getRowAtIndex(number), cells.getColumnAtIndex(number)))


def in_cell(table, widget, row, column):
    """The widget is the child of the table's cell at the row and column."""
    cell = widget.parent
    place = cell.getIndexInParent()
    bus.check(cell.parent == table and table.getChildAtIndex(place) == cell, "%r is not in a cell of the table"
              % bus.name(widget))
    found = (table.queryTable().getRowAtIndex(place), table.queryTable().getColumnAtIndex(place))
    bus.check(found == (row, column), "%r is in the cell at %s, not %s" % (bus.name(widget), found, (row, column)))


def tables_answer_as_tables(program):
    window = program.window()
    open_tab(window, "المواد والموردون")
    materials = table_with_rows(window, MATERIALS)
    answers_as_a_table(materials, ["المادة", "الوحدة", "العبوة", "سعر العبوة", "تكلفة الوحدة", "حد أدنى", ""], 12)
    # A reader on a row's button finds the cell, row and column it is in.
    in_cell(materials, row_button(bus.table_rows(materials)[5], "تعديل", "دقيق").parent, 5, 6)

    open_tab(window, "الهدر والمصروفات")
    open_section(window, "المصروفات التشغيلية")
    log = bus.wait_for(lambda: next((t for t in bus.find_all(window, "table")
                                     if bus.column_titles(t)[:2] == ["التاريخ", "الفئة"]), None), "the expenses' log")
    answers_as_a_table(log, ["التاريخ", "الفئة", "المبلغ", "الوصف", "الحالة", ""], 1)
    in_cell(log, row_button(bus.table_rows(log)[0], "إلغاء", "إيجار"), 0, 5)

    open_tab(window, "الجرد")
    bus.do(bus.find(window, "push button", "تحميل ورقة الجرد"))
    sheet = table_with_rows(window, MATERIALS)
    answers_as_a_table(sheet, ["المادة", "نظري", "الفعلي", "الوحدة", "الفرق"], 12)
    flour = bus.find(sheet, "text", "الفعلي: دقيق", only_showing=False)
    place = flour.getIndexInParent()
    bus.check((sheet.queryTable().getRowAtIndex(place), sheet.queryTable().getColumnAtIndex(place)) == (5, 2),
              "the flour's field is not in the flour's row, under its column")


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
              "TabArrowsMoveTheTabsIntoView": ("stock 420x600", tab_arrows_move_the_tabs_into_view),
              "RowCellsShowWithTheirButtons": ("stock 420x600", row_cells_show_with_their_buttons),
              "WhatShowsIsInView": ("stock 420x600", what_shows_is_in_view),
              "TablesAnswerAsTables": ("stock", tables_answer_as_tables),
              "LowStockSignsSayTheirWarning": ("stock", low_stock_signs_say_their_warning),
              "RecipeHeadAndSaveInView": ("stock 1280x800", recipe_head_and_save_in_view),
              "PurchaseRefusalsHeardOnTheFieldAtFault": ("stock", purchase_refusals_heard_on_the_field_at_fault),
              "PurchaseFieldsShowWhileInView": ("stock 800x600", purchase_fields_show_while_in_view)})
