#!/usr/bin/python3
"""Messages heard by a reader whose library keeps the names it read (as a
screen reader's does while it listens): each message is heard in its own
words, a message that follows another too, and not as the one before it;
a message under a form (a pairing that failed) is heard as well. Each
outcome is one message: named once, heard once, and never from a dialog
that goes as it is said.

  message_names_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import socket

import pyatspi

import bus
import heard_changes_bus_test as heard
import sale_screen_bus_test as sale
import stock_page_bus_test as stock

SOLD = "تم إتمام البيع بنجاح. الفاتورة #: "


def sales_named_anew(program):
    """Two sales, each heard with its own invoice, as a client that reads
    every name afresh hears them."""
    window = program.window()
    with bus.Heard() as fresh, bus.NamesHeard() as kept:
        for count in (1, 2):
            cards = bus.wait_for(lambda: bus.find_all(bus.find(window, bus.GRID), "push button"), "the products")
            bus.do(cards[0])
            bus.wait_for(lambda: len(sale.cart_lines(window)) == 1, "a line in the cart")
            bus.do(bus.find(window, "push button", "إتمام عملية البيع"))
            sale.cancel_print_dialogs(program, window)
            fresh.wait(SOLD, count)
            kept.wait(SOLD, count)
        said = [message for message in fresh.messages if SOLD in message]
        bus.check(said[0] != said[1], "two sales said the same: %s" % said)
        bus.check([message for message in kept.messages if SOLD in message] == said,
                  "heard %s, not %s" % (kept.messages, said))


def refusals_named_anew(program):
    """A refused date after a refused purchase is heard in its own words."""
    window = program.window()
    with bus.NamesHeard() as kept:
        purchase = stock.new_purchase(program, window)
        bus.choose(bus.find(purchase, "combo box", "المادة", exact=False), "سكر")
        save = bus.find(purchase, "push button", "حفظ وترحيل")
        bus.do(save)
        kept.wait(stock.INCOMPLETE)
        bus.set_text(bus.find(purchase, "text", "إجمالي السعر", exact=False), "50")
        date = bus.find(purchase, "text", "التاريخ")
        bus.set_text(date, bus.text_of(date)[:8] + "32")
        bus.do(save)
        kept.wait("لا يوجد هذا اليوم في التقويم")
    stock.answer(program, "فاتورة شراء جديدة", "إلغاء")


def sign_in_refusals_named_anew(program):
    """A refused sign-in after a sign-in refused for its missing password is
    heard in its own words."""
    window = program.window()
    phone = bus.find(window, "text", "رقم الهاتف")
    bus.set_text(phone, "0912345678")
    submit = bus.find(window, "push button", "تسجيل الدخول")
    with bus.NamesHeard() as kept:
        bus.do(submit)
        kept.wait("الرجاء إدخال رقم الهاتف وكلمة السر")
        bus.set_text(bus.find(window, "password text", "كلمة السر"), "wrong1")
        bus.do(submit)
        kept.wait("رقم الهاتف أو كلمة السر غير صحيح")


def closed_port():
    """A port of this machine that nothing listens on."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def pairing_refusals_heard(program):
    """A pairing that fails says why under the form, and is heard, each time."""
    window = program.window()
    bus.set_text(bus.find(window, "text", "عنوان الكاشير الرئيسي (IP) *"), "127.0.0.1")
    bus.set_text(bus.find(window, "text", "المنفذ (Port) *"), str(closed_port()))
    bus.set_text(bus.find(window, "password text", "رمز الوصول *"), "code")
    with bus.NamesHeard() as kept:
        for times in (1, 2):
            bus.do(bus.wait_for(lambda: next((button for button in bus.find_all(window, "push button", "اتصال")
                                              if button.getState().contains(pyatspi.STATE_ENABLED)), None),
                                "the connect button"))
            kept.wait("تعذّر الاتصال بجهاز الكاشير الرئيسي", times)


# --- one outcome, one message ------------------------------------------------

POSTED = "تم حفظ فاتورة الشراء وتحديث المخزون"
PRINTED = "تم إرسال التقرير للطابعة الحرارية"
SHIFT_CLOSED = "تم قفل الوردية، الرصيد الفعلي عند القفل: "
RENAMED = "object:property-change:accessible-name"
SHOWING = "object:state-changed:showing"


def renamed_before_shown(told):
    """The changes of name of messages told before the first message showed;
    None while none has shown. (Counted whatever the names read by now: a
    message's time may be over when a slow reader gets to it.)"""
    events = [event for event in told.received() if event[1] in bus.MESSAGE_ROLES]
    shown = next((i for i, event in enumerate(events) if event[0] == SHOWING and event[3]), None)
    return None if shown is None else [event for event in events[:shown] if event[0] == RENAMED]


def purchase_refused_and_saved_told_once(program):
    """A refused purchase is named once, by the message that shows it on the
    dialog; a purchase saved, its dialog closing as it is said, is heard
    once, and from the page."""
    window = program.window()
    with bus.Told(RENAMED, SHOWING) as told, bus.NamesHeard() as kept:
        purchase = stock.new_purchase(program, window)
        bus.choose(bus.find(purchase, "combo box", "المادة", exact=False), "سكر")
        save = bus.find(purchase, "push button", "حفظ وترحيل")
        bus.do(save)
        # Whatever named it came before it showed.
        bus.wait_for(lambda: renamed_before_shown(told) is not None, "the refusal to show")
        renamed = renamed_before_shown(told)
        bus.check(len(renamed) == 1, "the refusal was named %d times: %s" % (len(renamed), renamed))

        bus.set_text(bus.find(purchase, "text", "إجمالي السعر", exact=False), "50")
        bus.do(save)
        bus.wait_for(lambda: bus.gone(purchase), "the purchase dialog to close")
        kept.wait(POSTED)
        # Another message after it, so that a second hearing would have come by now.
        purchase = stock.new_purchase(program, window)
        bus.do(bus.find(purchase, "push button", "حفظ وترحيل"))
        kept.wait(stock.INCOMPLETE, 2)
        said = [message for message in kept.messages if POSTED in message]
        bus.check(len(said) == 1, "the saved purchase was heard %d times: %s" % (len(said), kept.messages))
    stock.answer(program, "فاتورة شراء جديدة", "إلغاء")


def open_shift(program, window, cash):
    bus.do(bus.find(window, "push button", "فتح وردية"))
    opening = bus.dialog(program, "فتح وردية")
    bus.set_text(bus.find(opening, "text", "الرصيد الافتتاحي"), cash)
    bus.do(bus.find(opening, "push button", "فتح"))
    bus.find(window, "push button", "إغلاق الوردية")


def shift_closed_after_a_print_heard_once(program):
    """The close dialog's report printed, then the shift closed while the
    print's message still shows on the dialog: the closing is heard once."""
    window = program.window()
    bus.set_text(bus.find(window, "text", "رقم الهاتف"), "0911000000")
    bus.set_text(bus.find(window, "password text", "كلمة السر"), "1234")
    bus.do(bus.find(window, "push button", "تسجيل الدخول"))
    open_shift(program, window, "50")
    with bus.Heard() as fresh, bus.NamesHeard() as kept:
        shown, confirm = heard.open_close_dialog(program, window)
        bus.do(bus.find(shown, "push button", "طباعة التقرير"))
        for listener in (fresh, kept):
            listener.wait(PRINTED)
        bus.wait_for(lambda: heard.enabled(confirm), "the confirm button after the print")
        bus.do(confirm)
        bus.wait_for(lambda: bus.gone(shown), "the close dialog to close")
        for listener in (fresh, kept):
            listener.wait(SHIFT_CLOSED)
        # Another message after it, so that a second hearing would have come by now.
        open_shift(program, window, "60")
        for listener in (fresh, kept):
            listener.wait("تم فتح الوردية، الرصيد الافتتاحي: 60.00 ج")
            said = [message for message in listener.messages if SHIFT_CLOSED in message]
            bus.check(len(said) == 1, "the closing was heard %d times: %s" % (len(said), listener.messages))


if __name__ == "__main__":
    bus.main({"SalesNamedAnew": ("sale", sales_named_anew),
              "RefusalsNamedAnew": ("stock", refusals_named_anew),
              "SignInRefusalsNamedAnew": ("sign-in", sign_in_refusals_named_anew),
              "PairingRefusalsHeard": ("pairing", pairing_refusals_heard),
              "PurchaseRefusedAndSavedToldOnce": ("stock", purchase_refused_and_saved_told_once),
              "ShiftClosedAfterAPrintHeardOnce": ("day", shift_closed_after_a_print_heard_once)})
