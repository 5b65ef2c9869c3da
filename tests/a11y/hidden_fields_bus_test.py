#!/usr/bin/python3
"""The fields that hide what is typed in them (the sign-in's password, a
user's PIN, the pairing's access code) through the accessibility bus: what a
person types into one, or a reader sets into it, leaves the program in
nothing the bus carries, to a listener that takes every event and reads
whatever each is about; a reader reads such a field as it shows it, a
password character for each character, its length and ranges alike.

  hidden_fields_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import pyatspi
from gi.repository import GLib

import bus

# Letters that no text of these screens holds: any of them on the bus came
# from a hidden field.
TYPED = "zqxjwkqz"
SET = "kjwxqzz"
SECRET = set(TYPED + SET)
MARK = "\u2022"  # the theme's password character


def texts_of(node):
    """Every text a reader can read of the object: its name, description,
    text and selected text."""
    texts = [bus.name(node), bus.description(node)]
    try:
        text = node.queryText()
    except NotImplementedError:
        return texts
    texts.append(text.getText(0, -1))
    for index in range(text.getNSelections()):
        start, end = text.getSelection(index)
        texts.append(text.getText(start, end))
    return texts


class EveryEvent:
    """Takes every event the program sends (of objects, windows, the focus)
    and keeps each text it carries or that a reader reads of what it is
    about, as the event comes."""

    def __init__(self):
        self.texts = []
        self.inserted = []  # (source, length) of each text insertion
        pyatspi.Registry.registerEventListener(self._took, "object", "window", "focus")

    def _took(self, event):
        if isinstance(event.any_data, str):
            self.texts.append((event.type, event.any_data))
        if event.type.startswith("object:text-changed:insert"):
            self.inserted.append((event.source, event.detail2))
        related = [event.source]
        if isinstance(event.any_data, pyatspi.Accessible):
            related.append(event.any_data)
        for node in related:
            try:
                self.texts.extend((event.type, text) for text in texts_of(node))
            except Exception:
                pass  # gone meanwhile

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        pyatspi.Registry.deregisterEventListener(self._took, "object", "window", "focus")

    def take_pending(self):
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def wait_inserted(self, field, lengths):
        """Waits until insertions of these lengths into the field came."""
        def came():
            self.take_pending()
            return [length for source, length in self.inserted if source == field][-len(lengths):] == lengths
        bus.wait_for(came, "insertions of %s characters into the field" % lengths)

    def check_kept(self):
        """Fails on any text the events carried or led to that holds a
        character of the hidden text."""
        self.take_pending()
        leaks = [(kind, text) for kind, text in self.texts if SECRET & set(text)]
        bus.check(not leaks, "the hidden text went out: %s" % leaks[:8])


def reads_as_shown(field, length):
    """The field reads as it shows: a mark for each character, in its text,
    its length, a character at an offset and a selected range."""
    text = field.queryText()
    bus.check(text.characterCount == length, "the field counts %d characters, not %d" % (text.characterCount, length))
    bus.check(text.getText(0, -1) == MARK * length, "the field reads %r" % text.getText(0, -1))
    shown = text.getTextAtOffset(1, pyatspi.TEXT_BOUNDARY_CHAR)
    bus.check(shown[0] == MARK, "the field's second character reads %r" % (shown,))
    text.addSelection(1, 3)
    bus.wait_for(lambda: text.getNSelections() == 1 and text.getSelection(0) == (1, 3), "a selection of two")
    bus.check(text.getText(1, 3) == MARK * 2, "the selection reads %r" % text.getText(1, 3))


def keeps_its_text_off_the_bus(program):
    window = program.window()
    with EveryEvent() as events:
        fields = bus.wait_for(lambda: bus.find_all(window, "password text"), "the hidden field")
        bus.check(len(fields) == 1, "%d hidden fields" % len(fields))
        field = fields[0]
        bus.click_into(field)
        for letter in TYPED:
            bus.press_key(ord(letter))
        events.wait_inserted(field, [1] * len(TYPED))
        events.check_kept()
        reads_as_shown(field, len(TYPED))
        bus.set_text(field, SET)
        events.wait_inserted(field, [len(SET)])
        events.check_kept()
        reads_as_shown(field, len(SET))
        events.check_kept()


if __name__ == "__main__":
    bus.main({"SignInPassword": ("sign-in", keeps_its_text_off_the_bus),
              "UserPin": ("staff", keeps_its_text_off_the_bus),
              "PairingCode": ("pairing", keeps_its_text_off_the_bus)})
