#!/usr/bin/python3
"""Messages heard by a reader whose library keeps the names it read (as a
screen reader's does while it listens): each message is heard in its own
words, a message that follows another too, and not as the one before it.

  message_names_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import bus
import sale_screen_bus_test as sale
import stock_page_bus_test as stock

SOLD = "تم إتمام البيع بنجاح. الفاتورة #: "


def sales_named_anew(program):
    """Two sales, each heard with its own invoice, as a client that reads
    every name afresh hears them."""
    window = program.window()
    with bus.Heard() as fresh, bus.NamesHeard() as kept:
        for count in (1, 2):
            cards = bus.wait_for(lambda: bus.find_all(bus.find(window, "list"), "push button"), "the products")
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


if __name__ == "__main__":
    bus.main({"SalesNamedAnew": ("sale", sales_named_anew),
              "RefusalsNamedAnew": ("stock", refusals_named_anew)})
