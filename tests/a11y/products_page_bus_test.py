#!/usr/bin/python3
"""The catalogue pages through the accessibility bus, as a screen reader
reads them: in a window too short for the product's form, each of its
fields shows while some of it is in view, and only then.

  products_page_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import bus


def form_fields_show_while_in_view(program):
    window = program.window()
    fields = bus.wait_for(lambda: bus.find_all(window, "text", only_showing=False), "the form's fields")
    bus.wait_for(lambda: any(bus.extents(field)[2] > 0 and not bus.inside(field, bus.seen_area(field, window))
                             for field in fields), "a field out of view")
    wrong = bus.misplaced(window)
    bus.check(not wrong, "on the catalogue pages: %s" % wrong[:5])


if __name__ == "__main__":
    bus.main({"FormFieldsShowWhileInView": ("products 800x480", form_fields_show_while_in_view)})
