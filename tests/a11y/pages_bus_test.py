#!/usr/bin/python3
"""Pages as a screen reader meets them with the keyboard alone: a page that
comes on top (by a function key, a card pressed with Space, Esc back home)
puts the focus on its first control, inside a form named by its title, and
never on the status bar on the way; a home card says its key, and one that
cannot open now is still reached, says why and says it again when pressed;
no plain box is a "frame" (a window, to a reader); and on a screen with no
window manager the window takes the keys again once a dialog over it closes
(the kit's, the system's print and file dialogs, one opened by another), on
the control that opened it or, when that went, on the page, where function
keys work; a button turned off while its work ran has them again after.

  pages_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import pyatspi
from gi.repository import GLib

import bus

F1 = 0xffbe
F2 = 0xffbf
SPACE = bus.SPACE
SALE_CARD = "🛒 شاشة البيع"
SALE_REFUSAL = "الرجاء فتح وردية أولاً قبل فتح شاشة البيع"
OPEN_SHIFT = "فتح وردية"
SEARCH = "البحث باسم المنتج أو قارئ الباركود 📷"


def said(node):
    return "%s %r" % (bus.role(node), bus.name(node))


def pump():
    """Lets the bus deliver what took the focus meanwhile (without asking
    anything of the objects: the page left behind is gone)."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def page_of(node):
    """The form the object stands in (a page, as a reader hears it), or None."""
    up = node.parent
    while up is not None and bus.role(up) != "form":
        up = up.parent
    return up


def arrives(focus, press, title, role, name):
    """Presses the key(s) and waits until the focus is on the object of the
    role and name, in the page of the title; every object that took the
    focus on the way stands in that page (the bar's buttons stand in every
    page: none of them may take it)."""
    pump()
    before = len(focus.taken)
    press()

    def there():
        pump()
        taken = focus.taken[before:]
        return taken and bus.role(taken[-1]) == role and bus.name(taken[-1]) == name and taken
    try:
        taken = bus.wait_for(there, "the focus on %s %r" % (role, name))
    except bus.Failure as failure:
        raise bus.Failure("%s; it went to %s" % (failure, [said(n) for n in focus.taken[before:]]))
    pages = [page_of(n) for n in taken]
    bus.check(all(p is not None and bus.name(p) == title for p in pages),
              "on the way to %r the focus went to %s in %s" % (title, [said(n) for n in taken],
                                                            [p and bus.name(p) for p in pages]))


def pages_open_on_their_first_control(program):
    window = program.window()
    with bus.Focus() as focus:
        bus.wait_for(lambda: (lambda n: n is not None and bus.name(n) == SALE_CARD)(bus.keys_on(window)),
                     "the focus on the first card")
        card = bus.keys_on(window)
        bus.check(bus.name(page_of(card)) == "القائمة الرئيسية", "the home page is a form named %r"
                  % (page_of(card) and bus.name(page_of(card))))
        home = ("القائمة الرئيسية", "push button", SALE_CARD)
        arrives(focus, lambda: bus.press_key(F2), "إدارة الأصناف والمنتجات", "push button", "العودة للرئيسية (ESC)")
        arrives(focus, lambda: bus.press_key(bus.ESCAPE), *home)
        arrives(focus, lambda: bus.press_key(SPACE), "شاشة البيع", "text", SEARCH)
        arrives(focus, lambda: bus.press_key(bus.ESCAPE), *home)


def cards_say_their_keys(program):
    window = program.window()
    keys = {SALE_CARD: "F1", "📦 إدارة الأصناف": "F2", "👥 إدارة المستخدمين": "F3",
            "📊 التقارير والإحصائيات": "F4", "⚙️ الإعدادات": "F5", "🍽️ الطاولات": "F6",
            "🏭 مخزن المواد الأولية - الشاملة": ""}
    for card, key in keys.items():
        node = bus.find(window, "push button", card)
        bus.check(bus.description(node) == key, "the card %r says %r, not %r" % (card, bus.description(node), key))


def closed_areas_say_why(program):
    """Without a shift the sale card is reached (the focus starts on it),
    says why it does not open, and says it again when pressed."""
    window = program.window()
    card = bus.wait_for(lambda: (lambda n: n is not None and bus.name(n) == SALE_CARD and n)(bus.keys_on(window)),
                        "the focus on the sale's card")
    bus.check(bus.description(card) == "F1، " + SALE_REFUSAL, "the sale's card says %r" % bus.description(card))
    tables = bus.find(window, "push button", "🍽️ الطاولات")
    bus.check("الرجاء فتح وردية أولاً" in bus.description(tables), "the tables' card says %r" % bus.description(tables))
    with bus.Heard() as heard:
        bus.press_key(SPACE)
        heard.wait(SALE_REFUSAL)
    bus.check(bus.has_focus(card), "pressing the card took the focus away")


def no_box_is_a_window(program):
    window = program.window()
    bus.find(window, "push button", SALE_CARD)
    frames = [said(n) for n in bus.walk(window, only_showing=False) if n != window and bus.role(n) == "frame"]
    bus.check(not frames, "boxes read as windows: %s" % frames)


def opened_and_escaped(program, window, what):
    """Space opens a dialog from the focused button, Esc closes it once it
    has the keys, and the window takes the keys again."""
    bus.press_key(SPACE)
    dialog = bus.wait_for(lambda: next((w for w in program.windows() if bus.role(w) == "dialog"), None), what)
    bus.wait_for(lambda: dialog.getState().contains(pyatspi.STATE_ACTIVE), "%s to take the keys" % what)
    bus.press_key(bus.ESCAPE)
    bus.wait_for(lambda: bus.gone(dialog), "%s to close" % what)
    bus.wait_for(lambda: window.getState().contains(pyatspi.STATE_ACTIVE), "the window to take the keys again")


def keys_come_back_after_a_dialog(program):
    """The shift's dialog opened with Space from the bar's button and closed
    with Esc: the window takes the keys again (no window manager gives them
    back here), the focus on the button, and Tab moves on from it."""
    window = program.window()
    button = bus.find(window, "push button", OPEN_SHIFT)
    bus.wait_for(lambda: bus.keys_on(window), "the focus in the window")
    bus.grab_focus(button)
    bus.wait_for(lambda: bus.has_focus(button), "the focus on the shift's button")
    opened_and_escaped(program, window, "the shift's dialog")
    bus.wait_for(lambda: bus.has_focus(button), "the focus back on the shift's button")
    bus.press_key(bus.TAB)
    bus.wait_for(lambda: not bus.has_focus(button) and bus.keys_on(window) is not None, "Tab to move the focus on")


def click(node):
    """A click of the mouse in the middle of the object, as a person clicks
    it: the focus stays where it was unless the object takes it on a click."""
    x, y, w, h = bus.extents(node)
    pyatspi.Registry.generateMouseEvent(x + w // 2, y + h // 2, pyatspi.MOUSE_B1C)


def keys_reach_the_page_after_a_shift_opened_with_the_mouse(program):
    """The shift opened with the mouse, from the bar's button and the
    dialog's "فتح": the dialog gone, the window takes the keys again (no
    window manager gives them back here) and the home page has them, though
    the card they were on went as the cards followed the shift: F2 opens
    the products' page."""
    window = program.window()
    bus.wait_for(lambda: (lambda n: n is not None and bus.name(n) == SALE_CARD)(bus.keys_on(window)),
                 "the focus on the first card")
    click(bus.find(window, "push button", OPEN_SHIFT))
    dialog = bus.wait_for(lambda: next((w for w in program.windows() if bus.role(w) == "dialog"), None),
                          "the shift's dialog")
    bus.wait_for(lambda: dialog.getState().contains(pyatspi.STATE_ACTIVE), "the dialog to take the keys")
    click(bus.find(dialog, "push button", "فتح"))
    bus.wait_for(lambda: bus.gone(dialog), "the dialog to close")
    bus.find(window, "push button", "إغلاق الوردية")
    bus.wait_for(lambda: window.getState().contains(pyatspi.STATE_ACTIVE), "the window to take the keys again")
    with bus.Focus() as focus:
        arrives(focus, lambda: bus.press_key(F2), "إدارة الأصناف والمنتجات", "push button", "العودة للرئيسية (ESC)")


def keys_reach_the_page_after_the_print_dialogs(program):
    """A sale with no printer opens the system's print dialog for each
    invoice; each cancelled with Esc, the window takes the keys again and
    the sale's page has them: a key typed goes to the search field."""
    window = program.window()
    search = bus.find(window, "text", SEARCH)
    bus.wait_for(lambda: bus.has_focus(search), "the focus in the search field")
    bus.do(bus.wait_for(lambda: bus.find_all(bus.find(window, bus.GRID), "push button"), "the products")[0])
    bus.do(bus.find(window, "push button", "إتمام عملية البيع"))
    for _ in range(2):  # the drinks' invoice and the customer's copy
        dialog = bus.dialog(program, "اطبع")
        bus.wait_for(lambda: dialog.getState().contains(pyatspi.STATE_ACTIVE), "the print dialog to take the keys")
        bus.press_key(bus.ESCAPE)
        bus.wait_for(lambda: bus.gone(dialog), "the print dialog to close")
    bus.wait_for(lambda: window.getState().contains(pyatspi.STATE_ACTIVE), "the window to take the keys again")
    bus.press_key(ord("7"))
    bus.wait_for(lambda: bus.text_of(search) == "7", "the key typed in the search field")


def keys_back_on_the_button_after_the_file_dialog(program):
    """The logo's file dialog cancelled with Esc: the window takes the keys
    again, on the button that opened it."""
    window = program.window()
    button = bus.find(window, "push button", "اختيار شعار")
    bus.grab_focus(button)
    bus.wait_for(lambda: bus.has_focus(button), "the focus on the logo's button")
    opened_and_escaped(program, window, "the file dialog")
    bus.wait_for(lambda: bus.has_focus(button), "the focus back on the logo's button")


def keys_back_on_the_backup_button_after_its_save_dialog(program):
    """The backup's save dialog cancelled with Escape: the backup's button
    was hidden while the dialog asked (the card shows its work instead), so
    Qt handed the keys on to the next control, "حفظ وإغلاق", where one Space
    saved the settings and left the page. The keys come back on the backup's
    button once it shows again, and the page stays."""
    window = program.window()
    bus.escaped_dialog(program, bus.find(window, "push button", "نسخ احتياطي", only_showing=False),
                       "حفظ النسخة الاحتياطية")
    bus.wait_for(lambda: window.getState().contains(pyatspi.STATE_ACTIVE), "the window to take the keys again")
    button = bus.find(window, "push button", "نسخ احتياطي", only_showing=False)
    try:
        bus.wait_for(lambda: bus.has_focus(button), "the focus back on the backup's button")
    except bus.Failure:
        held = bus.keys_on(window)
        raise bus.Failure("the keys are on %r, not on the backup's button" % (bus.name(held) if held else None))


def keys_back_in_the_shift_dialog_after_its_print_dialog(program):
    """A dialog that opens another: the close-shift dialog prints its report
    through the system's print dialog (there is no printer), which takes the
    keys. That one cancelled with Escape, the keys come back to the close-shift dialog, on
    its print button; the close-shift dialog cancelled, they come back to
    the window, on the bar's button, where F1 opens the sale."""
    window = program.window()
    shift = bus.find(window, "push button", "إغلاق الوردية")
    bus.wait_for(lambda: bus.keys_on(window), "the focus in the window")
    bus.grab_focus(shift)
    bus.wait_for(lambda: bus.has_focus(shift), "the focus on the shift's button")
    bus.press_key(SPACE)
    closing = bus.dialog(program, "قفل الوردية الحالية")
    bus.wait_for(lambda: closing.getState().contains(pyatspi.STATE_ACTIVE), "the close-shift dialog to take the keys")
    printing = bus.find(closing, "push button", "طباعة التقرير")
    bus.wait_for(lambda: printing.getState().contains(pyatspi.STATE_ENABLED), "the report to be read")
    bus.escaped_dialog(program, printing, "اطبع")
    bus.wait_for(lambda: closing.getState().contains(pyatspi.STATE_ACTIVE),
                 "the close-shift dialog to take the keys again")
    bus.wait_for(lambda: bus.has_focus(printing), "the focus back on the print button")
    cancel = bus.find(closing, "push button", "إلغاء")
    bus.grab_focus(cancel)
    bus.wait_for(lambda: bus.has_focus(cancel), "the focus on the dialog's cancel")
    bus.press_key(SPACE)
    bus.wait_for(lambda: bus.gone(closing), "the close-shift dialog to close")
    bus.wait_for(lambda: window.getState().contains(pyatspi.STATE_ACTIVE), "the window to take the keys again")
    bus.wait_for(lambda: bus.has_focus(shift), "the focus back on the shift's button")
    with bus.Focus() as focus:
        arrives(focus, lambda: bus.press_key(F1), "شاشة البيع", "text", SEARCH)


def keys_back_on_the_button_after_a_purchase(program):
    """A purchase saved from the dialog that "فاتورة شراء" opened: the
    button was off while the dialog ran and Qt handed its focus on to the
    next row's button; the focus comes back to it, where the next Space
    opens the next purchase, not the items of the first one."""
    window = program.window()
    bus.take_keys(window, "مخزن المواد الأولية - الشاملة")
    bus.do(bus.find(window, "page tab", "المشتريات", only_showing=False))
    button = bus.find(window, "push button", "فاتورة شراء")
    bus.grab_focus(button)
    bus.wait_for(lambda: bus.has_focus(button), "the focus on the purchase button")
    bus.press_key(SPACE)
    purchase = bus.wait_for(lambda: next((w for w in program.windows() if bus.role(w) == "dialog"), None),
                            "the purchase dialog")
    bus.set_text(bus.find(purchase, "text", "رقم الفاتورة"), "F-300")
    bus.choose(bus.find(purchase, "combo box", "المادة", exact=False), "سكر")
    bus.set_text(bus.find(purchase, "text", "إجمالي السعر", exact=False), "40")
    bus.do(bus.find(purchase, "push button", "حفظ وترحيل"))
    bus.wait_for(lambda: bus.gone(purchase), "the purchase dialog to close")
    bus.wait_for(lambda: window.getState().contains(pyatspi.STATE_ACTIVE), "the window to take the keys again")
    bus.wait_for(lambda: bus.has_focus(button), "the focus back on the purchase button")


if __name__ == "__main__":
    bus.main({"PagesOpenOnTheirFirstControl": ("home", pages_open_on_their_first_control),
              "CardsSayTheirKeys": ("home", cards_say_their_keys),
              "ClosedAreasSayWhy": ("home-closed", closed_areas_say_why),
              "NoBoxIsAWindow": ("home", no_box_is_a_window),
              "KeysComeBackAfterADialog": ("home-closed", keys_come_back_after_a_dialog),
              "KeysReachThePageAfterAShiftOpenedWithTheMouse":
                  ("home-closed", keys_reach_the_page_after_a_shift_opened_with_the_mouse),
              "KeysReachThePageAfterThePrintDialogs": ("sale", keys_reach_the_page_after_the_print_dialogs),
              "KeysBackInTheShiftDialogAfterItsPrintDialog":
                  ("home", keys_back_in_the_shift_dialog_after_its_print_dialog),
              "KeysBackOnTheButtonAfterTheFileDialog": ("settings", keys_back_on_the_button_after_the_file_dialog),
              "KeysBackOnTheBackupButtonAfterItsSaveDialog":
                  ("settings", keys_back_on_the_backup_button_after_its_save_dialog),
              "KeysBackOnTheButtonAfterAPurchase": ("stock", keys_back_on_the_button_after_a_purchase)})
