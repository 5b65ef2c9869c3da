#!/usr/bin/python3
"""The purchase invoice dialog through the accessibility bus, as a screen
reader meets it: the keys start on its first field, Tab meets nothing
unnamed, and each line's fields
and button name the line they are in, numbered anew when a line is taken
away; a refusal is said once.

  purchase_dialog_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import pyatspi

import bus

LINES = 6
# Each line's parts as a reader hears them: the role and the name, by the
# line's number.
PARTS = [("combo box", "المادة، البند %d"), ("text", "الكمية، البند %d"), ("combo box", "الوحدة، البند %d"),
         ("text", "إجمالي السعر، البند %d"), ("push button", "حذف البند %d")]


def open_purchase(program):
    window = program.window()
    bus.take_keys(window, "مخزن المواد الأولية - الشاملة")
    return bus.open_purchase(program, window)


def line_part(dialog, role, name):
    """The one part of that role and name, in view or not."""
    found = bus.find_all(dialog, role, name, only_showing=False)
    bus.check(len(found) == 1, "%d %s named %r" % (len(found), role, name))
    return found[0]


def lines_named(dialog, count):
    """Each of the lines has each of its parts once, named by its number;
    there is no part past the last line."""
    named = [(bus.role(node), bus.name(node)) for node in bus.walk(dialog, only_showing=False)]
    for number in range(1, count + 2):
        for role, name in PARTS:
            found = named.count((role, name % number))
            bus.check(found == (number <= count), "%d %s named %r among %d lines" % (found, role, name % number, count))


def opens_on_its_first_field(program):
    dialog = open_purchase(program)
    start = bus.wait_for(lambda: bus.focused(dialog), "the focus in the dialog")
    bus.check((bus.role(start), bus.name(start)) == ("combo box", "المورد"),
              "the dialog opens with the focus on the %s %r" % (bus.role(start), bus.name(start)))


def lines_named_by_their_number(program):
    dialog = open_purchase(program)
    add = bus.find(dialog, "push button", "إضافة بند", only_showing=False)
    for count in range(2, LINES + 1):
        bus.do(add)
        bus.wait_for(lambda: len(bus.find_all(dialog, "text", "الكمية", exact=False, only_showing=False)) == count,
                     "line %d" % count)
    lines_named(dialog, LINES)

    # The fourth line, told apart by its quantity, becomes the third when
    # the third goes: its fields say so.
    fourth = line_part(dialog, "text", "الكمية، البند 4")
    bus.set_text(fourth, "7")
    bus.do(line_part(dialog, "push button", "حذف البند 3"))
    bus.wait_for(lambda: bus.name(fourth) == "الكمية، البند 3", "the fourth line's quantity to be named the third's")
    bus.check(bus.text_of(fourth) == "7", "the renamed field holds %r" % bus.text_of(fourth))
    lines_named(dialog, LINES - 1)


def labelled_by(node):
    """The names of the labels a reader is told label the object: it says
    those rather than the object's own name."""
    return [bus.name(relation.getTarget(i)) for relation in node.getRelationSet()
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY for i in range(relation.getNTargets())]


def line_parts_say_their_line(program):
    """Each part of a line is told by its own name, which holds its line,
    not by the label above it, which does not."""
    dialog = open_purchase(program)
    for role, name in PARTS:
        part = line_part(dialog, role, name % 1)
        labels = labelled_by(part)
        bus.check(all(label == name % 1 for label in labels), "%r is labelled by %s" % (name % 1, labels))


def tab_meets_only_named_stops(program):
    """Going round the dialog with Tab, every stop says what it is: no
    unnamed pane among them."""
    dialog = open_purchase(program)
    bus.wait_for(lambda: bus.focused(dialog), "the focus in the dialog")
    met = []
    with bus.Focus() as focus:
        for _ in range(30):
            met.append(focus.press_tab())
    unnamed = [bus.role(node) for node in met if not bus.name(node)]
    bus.check(not unnamed, "Tab stopped at unnamed objects: %s" % unnamed)


def unrelated_labels(root):
    """The labels under root that stand in no relation to anything, as a
    reader gathers them to speak a dialog whose message shows (a label that
    only repeats what holds it, as a message's text does, is left out)."""
    return [bus.name(node) for node in bus.walk(root)
            if bus.role(node) in ("label", "static") and not node.getRelationSet()
            and bus.name(node) != bus.name(node.parent)]


def refusal_said_once(program):
    """A day refused in the dialog is said by its message; the words under
    the field are for the field, not one more label of the dialog that a
    reader speaks with the message."""
    dialog = open_purchase(program)
    field = bus.find(dialog, "text", "التاريخ")
    unreadable = "تاريخ غير مقروء"
    with bus.Heard() as heard:
        bus.grab_focus(field)
        bus.wait_for(lambda: bus.has_focus(field), "the date to take the focus")
        bus.set_text(field, "abc")
        bus.press_key(bus.TAB)
        heard.wait(unreadable)
    bus.wait_for(lambda: unreadable in bus.description(field), "the field to say why it is refused")
    said_again = [label for label in unrelated_labels(dialog) if unreadable in label]
    bus.check(not said_again, "the dialog's labels say the refusal again: %s" % said_again)


if __name__ == "__main__":
    bus.main({"OpensOnItsFirstField": ("stock 800x600", opens_on_its_first_field),
              "LinesNamedByTheirNumber": ("stock 800x600", lines_named_by_their_number),
              "TabMeetsOnlyNamedStops": ("stock 800x600", tab_meets_only_named_stops),
              "RefusalSaidOnce": ("stock 800x600", refusal_said_once),
              "LinePartsSayTheirLine": ("stock 800x600", line_parts_say_their_line)})
