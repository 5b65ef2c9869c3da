#!/usr/bin/python3
"""The catalogue and staff pages through the accessibility bus, as a screen reader
reads them: a row's edit button gives the keys to the form it filled, which
comes into view however narrow the window, with the field's label and the
form's title above it, and a reader pressing it by keys is told the form's
title and the field; in a window too short for the product's form, each
of its fields shows while some of it is in view, and only then. A row's
buttons say the row by its name and its price (an account's by the name
and the role); Home and End go along the rows with the keys; and once an
edit is saved the keys are back on the edited row's button, a reader told
of it.

  products_page_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import bus


def edit_moves_the_keys_to_the_form(program):
    window = program.window()
    bus.take_keys(window, "إدارة الأصناف والمنتجات")
    for product in ("شاي", "مهلبية"):
        bus.do(bus.row_button(window, "تعديل", product))
        field = bus.wait_for(lambda: bus.focused(window) if bus.role(bus.focused(window)) == "text" else None,
                             "the focus on a field")
        bus.check(bus.name(field) == "اسم المنتج *", "the focus went to the field %r" % bus.name(field))
        bus.check(bus.text_of(field) == product, "the field holds %r, not %r" % (bus.text_of(field), product))
        bus.wait_for(lambda: bus.inside(field, bus.extents(window)) and bus.showing(field),
                     "the name field to come into view")


def edit_by_keys_tells_the_form_and_its_field(page, rows, field_name, title):
    """Space on a row's "تعديل" tells a reader, of all the form it filled,
    first that its first field has the keys: nothing of the field's caret
    comes before (a reader would follow the caret there and take the focus
    as old news, saying nothing). Entering the form, the reader is told its
    title, the one that says it now edits."""
    def test(program):
        window = program.window()
        bus.take_keys(window, page)
        with bus.FieldEvents() as events:
            for row in rows:
                edit = bus.row_button(window, "تعديل", row)
                taker, _ = events.press(lambda: bus.grab_focus(edit))
                bus.check(taker == edit, "%r took the focus, not the edit button" % bus.name(taker))
                field, since = events.press(lambda: bus.press_key(bus.SPACE))
                bus.check(bus.spoken_name(field) == field_name,
                          "after Space on %r the focus went to %r" % (bus.name(edit), bus.spoken_name(field)))
                bus.check_arrival(field, since, "Space on %r" % bus.name(edit))
                entered = since[-1][3]
                bus.check(title in entered, "after Space on %r the reader is told of entering %s, not %r"
                          % (bus.name(edit), entered, title))
                bus.check(bus.text_of(field) == row, "the field holds %r, not %r" % (bus.text_of(field), row))
    return test


EDIT_PRODUCTS = edit_by_keys_tells_the_form_and_its_field(
    "إدارة الأصناف والمنتجات", ("شاي", "مهلبية"), "اسم المنتج *", "تعديل بيانات المنتج")
EDIT_STAFF = edit_by_keys_tells_the_form_and_its_field(
    "إدارة مستخدمي الكاشير والصلاحيات", ("المدير",), "الاسم الكامل *", "تحديث صلاحيات الموظف")

def whole_in_view(node, window):
    """The object shows, all of it inside what the window and the areas
    that scroll around it let through."""
    x, y, w, h = bus.extents(node)
    ax, ay, aw, ah = bus.seen_area(node, window)
    return bus.showing(node) and w > 0 and h > 0 and ax <= x and x + w <= ax + aw and ay <= y and y + h <= ay + ah


def page_bar(node):
    """The scroll bar of the area the object scrolls in, as the bus gives its value."""
    holder = bus.scrolling_ancestor(node)
    bus.check(holder is not None, "%r scrolls with nothing" % bus.name(node))
    bars = [bar.queryValue() for bar in bus.find_all(holder, "scroll bar")]
    return next(bar for bar in bars if bar.maximumValue > bar.minimumValue)


def edit_brings_the_form_with_its_title(program):
    """The forms' own area scrolled to its end by the wheel (the page does
    not scroll: the table scrolls within itself beside or under it), a
    product's "تعديل" brings the form up with the name field's label and
    the form's title above it, not the field alone at the top with its
    label cut off."""
    window = program.window()
    bus.take_keys(window, "إدارة الأصناف والمنتجات")
    title = bus.find(window, "label", "إضافة منتج جديد", only_showing=False)
    bar = page_bar(title)
    area = bus.scrolling_ancestor(title)
    for _ in range(100):
        before = bar.currentValue
        if before >= bar.maximumValue:
            break
        bus.turn_wheel(area)
        bus.wait_for(lambda: bar.currentValue > before, "the wheel to scroll the forms")
    edit = bus.row_button(window, "تعديل", "مهلبية")
    bus.do(edit)
    field = bus.wait_for(lambda: bus.focused(window) if bus.role(bus.focused(window)) == "text" else None,
                         "the focus on a field")
    bus.check(bus.name(field) == "اسم المنتج *", "the focus went to the field %r" % bus.name(field))
    shown = [field, bus.find(window, "label", "اسم المنتج *", only_showing=False),
             bus.find(window, "label", "تعديل بيانات المنتج", only_showing=False)]
    bus.wait_for(lambda: all(whole_in_view(node, window) for node in shown),
                 "the field, its label and the form's title to come into view: %s"
                 % [(bus.name(node), bus.extents(node)) for node in shown])


def form_fields_show_while_in_view(program):
    window = program.window()
    fields = bus.wait_for(lambda: bus.find_all(window, "text", only_showing=False), "the form's fields")
    bus.wait_for(lambda: any(bus.extents(field)[2] > 0 and not bus.inside(field, bus.seen_area(field, window))
                             for field in fields), "a field out of view")
    wrong = bus.misplaced(window)
    bus.check(not wrong, "on the catalogue pages: %s" % wrong[:5])


HOME, END = 0xff50, 0xff57
PRODUCTS_PAGE = "إدارة الأصناف والمنتجات"
STAFF_PAGE = "إدارة مستخدمي الكاشير والصلاحيات"


def told_keys_on(window, focus, name):
    """Waits until the keys are on the push button of the name and a
    reader was told so; gives the button."""
    def there():
        told = focus.last(("push button",))
        keys = bus.keys_on(window)
        return told is not None and told == keys and bus.name(keys) == name and keys
    try:
        return bus.wait_for(there, "the keys on %r, a reader told" % name)
    except bus.Failure as failure:
        keys = bus.keys_on(window)
        raise bus.Failure("%s: the keys are on %s %r" % (failure, keys and bus.role(keys), keys and bus.name(keys)))


def home_and_end_go_along_the_rows(program):
    """From a row's "تعديل", End and Ctrl+End go to the last row's, Home
    and Ctrl+Home to the first's, each said with its row's name and price,
    and shown: the table does not go to a row of its own meanwhile."""
    window = program.window()
    bus.take_keys(window, PRODUCTS_PAGE)
    first, last = "تعديل: شاي، 2.50 ج", "تعديل: مهلبية، 13.50 ج"
    with bus.Focus() as focus:
        bus.grab_focus(bus.row_button(window, "تعديل", "قهوة"))
        told_keys_on(window, focus, "تعديل: قهوة، 3.50 ج")
        for press, name in ((lambda: bus.press_key(END), last), (lambda: bus.press_key(HOME), first),
                            (lambda: bus.press_key_with(END, bus.CONTROL), last),
                            (lambda: bus.press_key_with(HOME, bus.CONTROL), first)):
            press()
            keys = told_keys_on(window, focus, name)
            bus.wait_for(lambda: whole_in_view(keys, window), "%r to come into view" % name)


def keys_back_on_the_edited_row(page, row, field, value, save, said):
    """Saved by keys, an edit leaves the keys on the edited row's "تعديل",
    which says the row as it is now, and a reader is told of it: not on the
    emptied form's button."""
    def test(program):
        window = program.window()
        bus.take_keys(window, page)
        with bus.Focus() as focus:
            edit = bus.row_button(window, "تعديل", row)
            bus.grab_focus(edit)
            bus.wait_for(lambda: bus.has_focus(edit), "the keys on %r" % bus.name(edit))
            bus.press_key(bus.SPACE)
            bus.wait_for(lambda: bus.role(bus.keys_on(window)) == "text", "the keys on the form")
            bus.set_text(bus.find(window, "text", field, only_showing=False), value)
            bus.grab_focus(bus.find(window, "push button", save, only_showing=False))
            told_keys_on(window, focus, save)
            bus.press_key(bus.SPACE)
            keys = told_keys_on(window, focus, said)
            bus.wait_for(lambda: whole_in_view(keys, window), "%r to come into view" % said)
    return test


KEYS_BACK_ON_PRODUCT = keys_back_on_the_edited_row(
    PRODUCTS_PAGE, "مهلبية", "السعر المستهدف *", "99", "تحديث البيانات", "تعديل: مهلبية، 99.00 ج")
KEYS_BACK_ON_ACCOUNT = keys_back_on_the_edited_row(
    STAFF_PAGE, "المدير", "الاسم الكامل *", "سامي", "تحديث الحساب والصلاحيات", "تعديل: سامي، مدير نظام")


if __name__ == "__main__":
    bus.main({"EditMovesTheKeysToTheForm": ("products", edit_moves_the_keys_to_the_form),
              "EditMovesTheKeysToTheFormNarrow": ("products 420x800", edit_moves_the_keys_to_the_form),
              "EditByKeysTellsTheFormAndItsField": ("products", EDIT_PRODUCTS),
              "EditByKeysTellsTheFormAndItsFieldNarrow": ("products 420x800", EDIT_PRODUCTS),
              "EditStaffByKeysTellsTheFormAndItsField": ("staff", EDIT_STAFF),
              "EditStaffByKeysTellsTheFormAndItsFieldNarrow": ("staff 420x800", EDIT_STAFF),
              "EditBringsTheFormWithItsTitle": ("products 800x600", edit_brings_the_form_with_its_title),
              "EditBringsTheFormWithItsTitleNarrow": ("products 420x800", edit_brings_the_form_with_its_title),
              "FormFieldsShowWhileInView": ("products 800x480", form_fields_show_while_in_view),
              "HomeAndEndGoAlongTheRows": ("products", home_and_end_go_along_the_rows),
              "HomeAndEndGoAlongTheRowsNarrow": ("products 420x600", home_and_end_go_along_the_rows),
              "KeysBackOnTheEditedProduct": ("products", KEYS_BACK_ON_PRODUCT),
              "KeysBackOnTheEditedProductNarrow": ("products 420x600", KEYS_BACK_ON_PRODUCT),
              "KeysBackOnTheEditedAccount": ("staff", KEYS_BACK_ON_ACCOUNT),
              # The form and the accounts show one at a time there.
              "KeysBackOnTheEditedAccountShort": ("staff 800x600", KEYS_BACK_ON_ACCOUNT)})
