#!/usr/bin/python3
"""The catalogue pages through the accessibility bus, as a screen reader
reads them: a row's edit button gives the keys to the form it filled, which
comes into view however narrow the window; in a window too short for the
product's form, each of its fields shows while some of it is in view, and
only then.

  products_page_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import bus


def edit_moves_the_keys_to_the_form(program):
    window = program.window()
    bus.take_keys(window, "إدارة الأصناف والمنتجات")
    for product in ("شاي", "مهلبية"):
        bus.do(bus.find(window, "push button", "تعديل: " + product, only_showing=False))
        field = bus.wait_for(lambda: bus.focused(window) if bus.role(bus.focused(window)) == "text" else None,
                             "the focus on a field")
        bus.check(bus.name(field) == "اسم المنتج *", "the focus went to the field %r" % bus.name(field))
        bus.check(bus.text_of(field) == product, "the field holds %r, not %r" % (bus.text_of(field), product))
        bus.wait_for(lambda: bus.inside(field, bus.extents(window)) and bus.showing(field),
                     "the name field to come into view")


def form_fields_show_while_in_view(program):
    window = program.window()
    fields = bus.wait_for(lambda: bus.find_all(window, "text", only_showing=False), "the form's fields")
    bus.wait_for(lambda: any(bus.extents(field)[2] > 0 and not bus.inside(field, bus.seen_area(field, window))
                             for field in fields), "a field out of view")
    wrong = bus.misplaced(window)
    bus.check(not wrong, "on the catalogue pages: %s" % wrong[:5])


if __name__ == "__main__":
    bus.main({"EditMovesTheKeysToTheForm": ("products", edit_moves_the_keys_to_the_form),
              "EditMovesTheKeysToTheFormNarrow": ("products 420x800", edit_moves_the_keys_to_the_form),
              "FormFieldsShowWhileInView": ("products 800x480", form_fields_show_while_in_view)})
