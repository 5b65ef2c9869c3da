#!/usr/bin/python3
"""Every place Tab stops at, as a screen reader is told of it: going round
the home page, the sale screen, the reports page, the catalogue and staff
pages and the purchase dialog once, the reader is told of each stop where the keys then act (a bar's
current tab, a grid's tile), and each stop has a name and is no unnamed
pane, nor inside a "layered pane" (which a reader names, unnamed, on the
way in); the same in the purchase dialog and the bank transfer's, each
named by its title. The exclusive payment methods are
radio buttons of one group with one chosen; and the buttons of a list's
rows name a row that says something, an invoice without a number too.

  stops_named_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import pyatspi

import bus

# Stops enough to go round the busiest of them once.
ROUND = 80
PURCHASE_DIALOG = "فاتورة شراء جديدة"


def told_of(told, keys):
    """The reader was told of where the keys act: the object itself, or the
    table whose cell it is (a table is told as a whole), or the drop-down
    whose entry it is (a closed drop-down's entry holds the focus with it)."""
    return told == keys or (bus.role(told) in ("table", "combo box") and keys is not None and keys.parent == told)


def press_tab(window, focus):
    """Presses Tab as a person does, and gives what the reader was told took
    the focus, once that is where the keys act."""
    before = len(focus.taken)
    bus.press_key(bus.TAB)

    def told():
        focus.last(())  # lets the bus deliver what took the focus meanwhile
        return len(focus.taken) > before and told_of(focus.taken[-1], bus.keys_on(window)) and focus.taken[-1]
    try:
        return bus.wait_for(told, "the reader to be told where Tab put the focus")
    except bus.Failure as failure:
        last = focus.taken[-1] if len(focus.taken) > before else None
        keys = bus.keys_on(window)
        raise bus.Failure("%s: told of %s, the keys on %s" % (failure, last and said(last), keys and said(keys)))


def go_round(window, focus):
    """The stops Tab meets going once round the window, as told to a reader
    (focus follows what the reader is told: made before the keys are
    taken, so that the program knows it is listened to)."""
    met = []
    for _ in range(ROUND):
        node = press_tab(window, focus)
        if met and node == met[0]:
            return met
        met.append(node)
    raise bus.Failure("Tab did not come round in %d stops: %s" % (ROUND, [said(n) for n in met]))


def said(node):
    return "%s %r" % (bus.role(node), bus.name(node))


def unsaid(stops, window):
    """The stops that say nothing of themselves, or lie in a layered pane."""
    wrong = []
    for node in stops:
        if not bus.name(node).strip() or bus.role(node) == "layered pane":
            wrong.append(said(node))
        up = node.parent
        while up is not None and up != window:
            if bus.role(up) == "layered pane":
                wrong.append("%s inside a layered pane %r" % (said(node), bus.name(up)))
                break
            up = up.parent
    return wrong


def all_stops_named(window, focus):
    stops = go_round(window, focus)
    wrong = unsaid(stops, window)
    bus.check(not wrong, "Tab met stops a reader cannot tell: %s; all: %s" % (wrong, [said(n) for n in stops]))
    return stops


def home_stops_named(program):
    window = program.window()
    with bus.Focus() as focus:
        bus.take_keys(window, "القائمة الرئيسية")
        stops = all_stops_named(window, focus)
    bus.check(any(bus.name(n) == "⚙️ الإعدادات" for n in stops), "Tab never met the settings' card")


def payment_methods(window):
    cash = bus.find(window, "radio button", "نقدي")
    bank = bus.find(window, "radio button", "تحويل بنكي")
    return cash, bank


def checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


def sale_stops_named(program):
    window = program.window()
    with bus.Focus() as focus:
        bus.take_keys(window, "طريقة الدفع:")
        stops = all_stops_named(window, focus)
    bus.check(any(bus.role(n) == "push button" and bus.role(n.parent) == bus.GRID for n in stops),
              "Tab never put the reader on a product's tile")


def payment_methods_exclusive(program):
    """The methods are radio buttons, alone together in their group, one of
    them chosen; choosing the other through the bus leaves that one chosen."""
    window = program.window()
    cash, bank = payment_methods(window)
    bus.check(cash.parent == bank.parent, "the methods stand in different groups")
    group = [said(n) for n in bus.children(cash.parent)]
    bus.check(len(group) == 2, "the methods' group holds %s" % group)
    bus.check(checked(cash) and not checked(bank), "cash is not the one method chosen at the start")
    bus.do(bank, bus.actions(bank)[0])
    bus.wait_for(lambda: checked(bank) and not checked(cash), "the bank transfer to be the one method chosen")


def reports_stops_named(program):
    """The reports page: its bar says the tab it is on."""
    window = program.window()
    with bus.Focus() as focus:
        bus.take_keys(window, "التقارير والإحصائيات المالية")
        stops = all_stops_named(window, focus)
    tabs = [n for n in stops if bus.role(n) == "page tab"]
    bus.check(tabs and all(bus.selected(n) for n in tabs), "Tab came to the bar at %s, not its current tab" % tabs)


def page_stops_named(title):
    """The page of the title: its forms' fields and buttons, its table's
    row buttons, and nothing between them that says nothing (the staff
    form's box of permissions is no stop of its own)."""
    def test(program):
        window = program.window()
        with bus.Focus() as focus:
            bus.take_keys(window, title)
            stops = all_stops_named(window, focus)
        bus.check(any(bus.name(n).startswith("تعديل: ") for n in stops), "Tab never met a row's edit button")
    return test


def open_purchase(program):
    window = program.window()
    bus.take_keys(window, "مخزن المواد الأولية - الشاملة")
    return bus.open_purchase(program, window)


def dialog_named_by_title(dialog, title):
    bus.check(bus.name(dialog) == title, "the dialog is named %r" % bus.name(dialog))
    bus.find(dialog, "label", title)  # the title it shows
    bus.wait_for(lambda: bus.keys_on(dialog), "the focus in the dialog")


def purchase_dialog_stops_named(program):
    with bus.Focus() as focus:
        dialog = open_purchase(program)
        dialog_named_by_title(dialog, PURCHASE_DIALOG)
        all_stops_named(dialog, focus)


def bank_dialog_stops_named(program):
    """The bank transfer's dialog: its two ways are choices of one group,
    and its pages no layered pane."""
    window = program.window()
    with bus.Focus() as focus:
        bus.do(bus.wait_for(lambda: bus.find_all(bus.find(window, bus.GRID), "push button"), "the products")[0])
        bank = bus.wait_for(lambda: next((n for n in bus.walk(window) if bus.name(n) == "تحويل بنكي"), None),
                            "the bank transfer's choice")
        bus.do(bank, bus.actions(bank)[0])
        bus.do(bus.find(window, "push button", "إتمام عملية البيع"))
        dialog = bus.wait_for(lambda: next((w for w in program.windows() if bus.role(w) == "dialog"), None),
                              "the bank transfer's dialog")
        dialog_named_by_title(dialog, "تفاصيل التحويل البنكي / الشبكة")
        for way in ("إدخال يدوي", "قراءة إشعار بنكي (OCR)"):
            bus.find(dialog, "radio button", way)
        all_stops_named(dialog, focus)
    bus.do(bus.find(dialog, "push button", "إلغاء"))
    bus.wait_for(lambda: bus.gone(dialog), "the dialog to close")


def row_buttons_name_their_row(program):
    """Each purchase's buttons name it: by its invoice number, or, for the
    invoice without one, by what its row says."""
    window = program.window()
    bus.do(bus.find(window, "page tab", "المشتريات", only_showing=False))
    buttons = bus.wait_for(lambda: len(bus.find_all(window, "push button", "عرض البنود: ", exact=False,
                                                    only_showing=False)) == 2
                           and bus.find_all(window, "push button", "عرض البنود: ", exact=False, only_showing=False),
                           "the two purchases' buttons")
    rows = [bus.name(b).split(": ", 1)[1] for b in buttons]
    bus.check(any("F-100" in row for row in rows), "no button names the invoice F-100: %s" % rows)
    bus.check(all(any(c.isalnum() for c in row) for row in rows), "a button names a row that says nothing: %s" % rows)


if __name__ == "__main__":
    bus.main({"HomeStopsNamed": ("home", home_stops_named),
              "SaleStopsNamed": ("sale", sale_stops_named),
              "PaymentMethodsExclusive": ("sale", payment_methods_exclusive),
              "ReportsStopsNamed": ("reports", reports_stops_named),
              "ProductsStopsNamed": ("products", page_stops_named("إدارة الأصناف والمنتجات")),
              "StaffStopsNamed": ("staff", page_stops_named("إدارة مستخدمي الكاشير والصلاحيات")),
              "PurchaseDialogStopsNamed": ("stock", purchase_dialog_stops_named),
              "BankDialogStopsNamed": ("sale", bank_dialog_stops_named),
              "RowButtonsNameTheirRow": ("unnumbered", row_buttons_name_their_row)})
