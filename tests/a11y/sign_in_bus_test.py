#!/usr/bin/python3
"""The sign-in screen through the accessibility bus: the icons inside its
fields are pictures, not buttons a reader would press.

  sign_in_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import bus


def field_icons_are_no_buttons(program):
    window = program.window()
    for role, label in (("text", "رقم الهاتف"), ("password text", "كلمة السر")):
        field = bus.find(window, role, label)
        parts = [(bus.role(part), bus.name(part), bus.actions(part)) for part in bus.children(field)]
        bus.check(parts == [("image", "", [])], "the field %r holds %s" % (label, parts))
        bus.check(not bus.find_all(window, "push button", label), "a button named %r" % label)


if __name__ == "__main__":
    bus.main({"FieldIconsAreNoButtons": ("sign-in", field_icons_are_no_buttons)})
