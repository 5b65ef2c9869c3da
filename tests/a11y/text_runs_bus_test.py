#!/usr/bin/python3
"""The characters, words, sentences and lines a screen reader asks for
through the accessibility bus as the caret moves (a word on Ctrl+arrow, a
line on Home and End), before, at and after any offset, of every text on a
screen: each question is answered within the bus's time bound (a question
that froze the program fails here instead of hanging), and the program
answers and takes keys afterwards. The sign-in's fields, typed into with the
caret at the end and then at the start; the stock count sheet's editable
cells and drop-downs, with the rest of its page.

  text_runs_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import pyatspi

import bus

HOME = 0xff50
END = 0xff57

BOUNDARIES = [pyatspi.TEXT_BOUNDARY_CHAR, pyatspi.TEXT_BOUNDARY_WORD_START, pyatspi.TEXT_BOUNDARY_WORD_END,
              pyatspi.TEXT_BOUNDARY_SENTENCE_START, pyatspi.TEXT_BOUNDARY_SENTENCE_END,
              pyatspi.TEXT_BOUNDARY_LINE_START, pyatspi.TEXT_BOUNDARY_LINE_END]


def offsets(count):
    """The caret (-2), the end (-1), the start, the middle, the end, one
    past it and far past it."""
    return [-2, -1, 0, count // 2, count, count + 1, count + 1000]


def ask_everything(node):
    """Asks the object every question of its text at every offset; fails
    on the first that is not answered, naming it."""
    text = node.queryText()
    count = text.characterCount
    held = text.getText(0, -1)
    what = "%s %r holding %r (%d characters)" % (bus.role(node), bus.name(node), held, count)
    questions = [(how, offset, boundary) for offset in offsets(count) for boundary in BOUNDARIES
                 for how in ("getTextBeforeOffset", "getTextAtOffset", "getTextAfterOffset")]
    for how, offset, kind in questions:
        try:
            start, end = getattr(text, how)(offset, kind)[1:]
        except Exception as error:
            raise bus.Failure("%s: %s(%d, %d) unanswered: %s" % (what, how, offset, kind, error))
        bus.check((start, end) == (-1, -1) or 0 <= start <= end <= count,
                  "%s: %s(%d, %d) gave the range %d-%d" % (what, how, offset, kind, start, end))


def texts_in(window):
    """Every object that shows in the window and has a text."""
    found = []
    for node in bus.walk(window):
        try:
            node.queryText()
        except NotImplementedError:
            continue
        found.append(node)
    return found


def ask_all_in(window):
    nodes = texts_in(window)
    bus.check(nodes, "no text in the window")
    for node in nodes:
        ask_everything(node)
    return nodes


def sign_in_fields(program):
    window = program.window()
    phone = bus.find(window, "text", "رقم الهاتف")
    password = bus.find(window, "password text", "كلمة السر")
    bus.click_into(password)
    for letter in "secret1":
        bus.press_key(ord(letter))
    bus.wait_for(lambda: password.queryText().characterCount == 7, "the password typed")
    bus.click_into(phone)
    for letter in "0912345678":
        bus.press_key(ord(letter))
    bus.wait_for(lambda: bus.text_of(phone) == "0912345678", "the phone number typed")
    # The caret at the end, where it stands after typing; then at the start.
    bus.wait_for(lambda: phone.queryText().caretOffset == 10, "the caret at the end")
    ask_all_in(window)
    bus.press_key(HOME)
    bus.wait_for(lambda: phone.queryText().caretOffset == 0, "the caret at the start")
    ask_all_in(window)
    # Still answering, and taking keys.
    bus.press_key(END)
    bus.press_key(ord("9"))
    bus.wait_for(lambda: bus.text_of(phone) == "09123456789", "the phone field to take another digit")


def count_sheet_cells(program):
    window = program.window()
    bus.do(bus.find(window, "page tab", "الجرد", only_showing=False))
    bus.do(bus.find(window, "push button", "تحميل ورقة الجرد"))
    table = bus.wait_for(lambda: next((t for t in bus.find_all(window, "table")
                                       if any(bus.role(c) == "text" for c in bus.walk(t))), None),
                         "the count sheet's fields")
    fields = [c for c in bus.walk(table) if bus.role(c) == "text"]
    bus.set_text(fields[0], "2.5")
    bus.wait_for(lambda: bus.text_of(fields[0]) == "2.5", "the first count set")
    nodes = ask_all_in(window)
    kinds = {bus.role(node) for node in nodes}
    bus.check({"text", "combo box"} <= kinds, "the page's texts are only %s" % sorted(kinds))
    # Still answering.
    bus.set_text(fields[1], "750")
    bus.wait_for(lambda: bus.text_of(fields[1]) == "750", "the second count set")


if __name__ == "__main__":
    bus.main({"SignInFields": ("sign-in", sign_in_fields),
              "CountSheetCells": ("stock", count_sheet_cells)})
