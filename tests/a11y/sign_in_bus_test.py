#!/usr/bin/python3
"""The sign-in screen through the accessibility bus: the icons inside its
fields are pictures, not buttons a reader would press; a refused sign-in is
heard, with the keys back in the field to mend, where Enter tries again;
every stop of the page's Tab cycle is named.

  sign_in_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import pyatspi

import bus

WRONG = "رقم الهاتف أو كلمة السر غير صحيح"


def field_icons_are_no_buttons(program):
    window = program.window()
    for role, label in (("text", "رقم الهاتف"), ("password text", "كلمة السر")):
        field = bus.find(window, role, label)
        parts = [(bus.role(part), bus.name(part), bus.actions(part)) for part in bus.children(field)]
        bus.check(parts == [("image", "", [])], "the field %r holds %s" % (label, parts))
        bus.check(not bus.find_all(window, "push button", label), "a button named %r" % label)


def type_text(text):
    for letter in text:
        bus.press_key(ord(letter))


def refused_sign_in_heard_and_tried_again(program):
    """A wrong password, sent with Enter, is refused and heard; the keys go
    back to the password, so that typing it again and Enter try again (the
    fake cloud refuses it again) rather than open the QR pairing."""
    window = program.window()
    bus.set_text(bus.find(window, "text", "رقم الهاتف"), "0912345678")
    password = bus.find(window, "password text", "كلمة السر")
    bus.click_into(password)
    with bus.Heard() as heard:
        for attempt in (1, 2):
            bus.wait_for(lambda: password.getState().contains(pyatspi.STATE_FOCUSED), "the keys in the password")
            type_text("wrong1")
            bus.wait_for(lambda: password.queryText().characterCount == len("wrong1"), "the password typed")
            bus.press_key(bus.RETURN)
            heard.wait(WRONG, attempt)
    bus.wait_for(lambda: password.getState().contains(pyatspi.STATE_FOCUSED), "the keys back in the password")
    bus.check(bus.find_all(window, "push button", "تسجيل الدخول"), "the sign-in page is gone")
    bus.check(len(program.windows()) == 1 and not bus.find_all(window, "label", "مسح رمز ربط الكاشير"),
              "the QR pairing opened")


def tab_stops_named(program):
    """Going round the page with Tab, every stop says what it is."""
    window = program.window()
    bus.click_into(bus.find(window, "text", "رقم الهاتف"))
    met = []
    with bus.Focus() as focus:
        for _ in range(10):
            met.append(focus.press_tab())
    unnamed = [bus.role(node) for node in met if not bus.name(node)]
    bus.check(not unnamed, "Tab stopped at unnamed objects: %s" % unnamed)


if __name__ == "__main__":
    bus.main({"FieldIconsAreNoButtons": ("sign-in", field_icons_are_no_buttons),
              "RefusedSignInHeardAndTriedAgain": ("sign-in", refused_sign_in_heard_and_tried_again),
              "TabStopsNamed": ("sign-in", tab_stops_named)})
