#!/usr/bin/python3
"""Text fields through the accessibility bus, as a screen reader meets them.

A field that Tab reaches is told to have the focus before anything of its
caret or its selection: a reader that meets the caret first follows it to
the field without naming it, and takes the focus that comes next as old
news. A filled field reads whole however a reader reads it: the runs of
its attributes, asked at each offset, hold that offset, and the text a
reader builds from them, from the line at the caret as from the whole,
is all of it, the caret at the start or at the end.

  fields_read_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import pyatspi

import bus

# Tab presses that go round any of these screens.
MOST_TABS = 80
# Times Tab brings the focus to each field.
ARRIVALS = 3


def tab_to(events, field, how):
    """Presses Tab until the field has the focus, and checks how it came."""
    for _ in range(MOST_TABS):
        taker, since = events.press(lambda: bus.press_key(bus.TAB))
        if taker == field:
            bus.check_arrival(field, since, how)
            return
    raise bus.Failure("Tab never reached %r" % bus.name(field))


def reached_by_tab(events, fields):
    """Tab brings the focus to each field, and again after Shift+Tab took
    it away, each time told before the field's caret."""
    for field in fields:
        tab_to(events, field, "the first Tab")
        for arrival in range(2, ARRIVALS + 1):
            events.press(lambda: bus.press_key_with(bus.TAB, bus.SHIFT))
            tab_to(events, field, "Tab number %d" % arrival)


def field_named(root, name, role="text"):
    found = bus.wait_for(lambda: bus.find_all(root, role, name, only_showing=False), "the field %r" % name)
    bus.check(len(found) == 1, "%d fields named %r" % (len(found), name))
    return found[0]


def open_purchase(program):
    window = program.window()
    bus.take_keys(window, "مخزن المواد الأولية - الشاملة")
    return bus.open_purchase(program, window)


def sale_discount_named_on_tab(program):
    window = program.window()
    discount = field_named(window, "قيمة الخصم")
    bus.keys_back(program, window)
    with bus.FieldEvents() as events:
        reached_by_tab(events, [discount])


def purchase_fields_named_on_tab(program):
    dialog = open_purchase(program)
    fields = [field_named(dialog, "رقم الفاتورة"), field_named(dialog, "ملاحظات")]
    with bus.FieldEvents() as events:
        reached_by_tab(events, fields)


def sign_in_fields_named_on_tab(program):
    window = program.window()
    fields = [field_named(window, "رقم الهاتف"), field_named(window, "كلمة السر", "password text")]
    bus.keys_back(program, window)
    with bus.FieldEvents() as events:
        reached_by_tab(events, fields)


# --- a filled field, read as a reader reads it ------------------------------

def read_by_runs(text, start, end):
    """The text between the offsets as a reader builds it from the runs of
    its attributes: a run asked at each offset not yet covered, the runs of
    one language joined (a field's are all of one), then their text."""
    runs = []
    offset = start
    while offset < end:
        _, run_start, run_end = text.getAttributeRun(offset, False)
        runs.append((max(run_start, offset), run_end))
        offset = max(run_end, offset + 1)
    if not runs:
        return ""
    return text.getText(runs[0][0], runs[-1][1])


def reads_whole(field, whole):
    """Every way a reader reads the field gives all of its text, with the
    caret at its start and at its end."""
    text = field.queryText()
    length = text.characterCount
    bus.check(text.getText(0, -1) == whole, "%r reads %r, not %r" % (bus.name(field), text.getText(0, -1), whole))
    for offset in range(length + 1):
        for way, (_, start, end) in (("getAttributes", text.getAttributes(offset)),
                                     ("getAttributeRun", text.getAttributeRun(offset, False))):
            holds = start <= offset < end or start <= offset == end == length
            bus.check(holds, "%r: %s(%d) gives the run %d-%d" % (bus.name(field), way, offset, start, end))
    bus.check(read_by_runs(text, 0, length) == whole,
              "%r reads %r by its runs" % (bus.name(field), read_by_runs(text, 0, length)))
    for caret in (0, length):
        text.setCaretOffset(caret)
        bus.wait_for(lambda: text.caretOffset == caret, "the caret at %d" % caret)
        line, start, end = text.getTextAtOffset(caret, pyatspi.TEXT_BOUNDARY_LINE_START)
        bus.check(line == whole, "%r, caret at %d: the line reads %r" % (bus.name(field), caret, line))
        said = read_by_runs(text, start, start + len(line))
        bus.check(said == whole, "%r, caret at %d: the line read by its runs is %r" % (bus.name(field), caret, said))


def filled_fields_read_whole(program):
    dialog = open_purchase(program)
    date = field_named(dialog, "التاريخ")
    amount = field_named(dialog, "الخصم")
    invoice = field_named(dialog, "رقم الفاتورة")
    bus.set_text(amount, "450.0")
    bus.set_text(invoice, "رقم 1")
    bus.wait_for(lambda: bus.text_of(amount) == "450.0" and bus.text_of(invoice) == "رقم 1", "the fields filled")
    day = bus.text_of(date)
    bus.check(len(day) == len("2026-12-16"), "the date field reads %r" % day)
    for field, whole in ((date, day), (amount, "450.0"), (invoice, "رقم 1")):
        reads_whole(field, whole)


if __name__ == "__main__":
    bus.main({"SaleDiscountNamedOnTab": ("sale", sale_discount_named_on_tab),
              "PurchaseFieldsNamedOnTab": ("stock", purchase_fields_named_on_tab),
              "SignInFieldsNamedOnTab": ("sign-in", sign_in_fields_named_on_tab),
              "FilledFieldsReadWhole": ("stock", filled_fields_read_whole)})
