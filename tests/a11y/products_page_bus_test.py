#!/usr/bin/python3
"""The catalogue page through the accessibility bus: a row's edit button
gives the keys to the form it filled, which comes into view however narrow
the window.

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


if __name__ == "__main__":
    bus.main({"EditMovesTheKeysToTheForm": ("products", edit_moves_the_keys_to_the_form),
              "EditMovesTheKeysToTheFormNarrow": ("products 420x800", edit_moves_the_keys_to_the_form)})
