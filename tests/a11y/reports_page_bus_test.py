#!/usr/bin/python3
"""The reports page through the accessibility bus, as a screen reader reads
and works it: every drop-down named by what it chooses, an entry pressed
through the bus doing what a click on it does, and the entries of an
opened list each where the list draws it; a date field's calendar, met by
its focus, answering for every cell and giving its days to read and choose;
a day refused heard as it is refused, saying why on its field, which keeps
the focus from Tab but not from Shift+Tab; in a short window, the period's fields and best sellers' bars
showing only while in view.

  reports_page_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import datetime

import pyatspi

import bus

# The closed shift, where the waiter sold; its id kept apart left to right.
OLD_SHIFT = "وردية \u2066old-\u2069"
OLD_SALE = "POS-POS1-o1"
OPEN_SALE = "POS-POS1-n1"


def open_tab(window, caption):
    bus.do(bus.find(window, "page tab", caption))


def shows_sale(window, invoice):
    """The shift's list holds the sale, in view or scrolled out of it (a
    narrow window puts the list below the figures)."""
    table = bus.find(window, "table", SHIFT_SALES, only_showing=False)
    return bus.find(table, "table cell", invoice, exact=False, only_showing=False)


def drop_downs_named_by_purpose(window, names):
    """The tab's drop-downs, named by what they choose, whatever they show."""
    boxes = bus.wait_for(lambda: len(bus.find_all(window, "combo box")) == len(names)
                         and bus.find_all(window, "combo box"), "%d drop-downs" % len(names))
    found = sorted(bus.name(box) for box in boxes)
    bus.check(found == sorted(names), "the drop-downs are named %s, not %s" % (found, sorted(names)))
    for box in boxes:
        bus.check(bus.name(box) not in bus.chosen(box), "%r is named by its value" % bus.name(box))
    return {bus.name(box): box for box in boxes}


def drop_downs_chosen_through_the_bus(program):
    # Another reader reads the whole page meanwhile: each choice makes its
    # tab's table anew under that reader.
    with bus.Reader():
        choose_through_the_bus(program)


def choose_through_the_bus(program):
    window = program.window()
    # The shift tab opens on the open shift; the older one is chosen as a
    # reader chooses it, and the tab shows it.
    shows_sale(window, OPEN_SALE)
    shifts = drop_downs_named_by_purpose(window, ["قائمة الورديات المسجلة"])["قائمة الورديات المسجلة"]
    bus.choose(shifts, OLD_SHIFT)
    shows_sale(window, OLD_SALE)
    bus.wait_for(lambda: not bus.find_all(window, "table cell", OPEN_SALE, exact=False),
                 "the open shift's sale to leave the tab")

    open_tab(window, "تقرير وردية الويتر")
    boxes = drop_downs_named_by_purpose(window, ["الوردية", "الويتر"])
    bus.choose(boxes["الوردية"], OLD_SHIFT)
    bus.choose(boxes["الويتر"], "")  # the only waiter
    shows_sale(window, OLD_SALE)

    open_tab(window, "تقرير فترة الويتر")
    bus.choose(drop_downs_named_by_purpose(window, ["الويتر"])["الويتر"], "")
    shows_sale(window, OLD_SALE)


def entries_where_the_list_draws_them(program):
    window = program.window()
    shows_sale(window, OPEN_SALE)
    shifts = bus.find(window, "combo box")  # the tab's one drop-down
    entries = bus.wait_for(lambda: len(bus.entries(shifts)) == 2 and bus.entries(shifts), "both shifts offered")
    # Closed, its list shows no entry.
    bus.check(not any(bus.showing(entry) for entry in entries), "entries show while the list is closed")
    bus.do(shifts, "ShowMenu")
    bus.wait_for(lambda: all(bus.showing(entry) for entry in entries), "the entries to show in the opened list")
    places = [bus.extents(entry) for entry in entries]
    bus.check(all(w > 0 and h > 0 for _, _, w, h in places), "entries without a size: %s" % places)
    # Each within the list that shows it, which keeps within the window:
    # none reaches past the window's sides (nor the screen's, in a window
    # as wide as the screen).
    wx, _, ww, _ = bus.extents(window)
    bus.check(all(wx <= x and x + w <= wx + ww for x, _, w, _ in places),
              "entries at %s past the sides of the window at %s" % (places, bus.extents(window)))
    bus.check(places[0][1] + places[0][3] <= places[1][1], "the entries do not stand one under the other: %s" % places)
    bus.check(bus.extents(shifts) not in places, "an entry stands where the drop-down is: %s" % places)
    # A tool that clicks an entry where it is said to be chooses that entry.
    old = next(entry for entry in entries if bus.name(entry).startswith(OLD_SHIFT))
    x, y, w, h = bus.extents(old)
    pyatspi.Registry.generateMouseEvent(x + w // 2, y + h // 2, pyatspi.MOUSE_B1C)
    shows_sale(window, OLD_SALE)
    bus.wait_for(lambda: not any(bus.showing(entry) for entry in entries), "the list to close")


def calendar_met_by_its_focus(focus):
    """The table of days of the calendar that took the focus."""
    node = focus.last(("table", "table cell"))
    return node if node is None or bus.role(node) == "table" else node.parent


def calendar_read_and_chosen(program):
    window = program.window()
    open_tab(window, "تقرير المبيعات لفترة (Period Report)")
    field = bus.find(window, "text", "من تاريخ")
    held = bus.text_of(field)  # yyyy-MM-dd, a week ago
    # A day of the month other than the one held, on or before it.
    chosen = "2" if held.endswith("-01") else "1"
    with bus.Reader(), bus.Focus() as focus:
        bus.do(bus.find(field, "push button", "اختيار التاريخ من التقويم"))
        days = bus.wait_for(lambda: calendar_met_by_its_focus(focus), "the calendar to take the focus")
        bus.ask_every_cell(days)
        rows = [[bus.name(cell) for cell in row] for row in bus.table_rows(days)]
        # Under the names of the week days, six weeks of seven days: the
        # month's, and some of the months around it.
        bus.check(len(rows) == 7 and all(len(row) == 7 for row in rows), "the calendar reads as %s" % rows)
        shown = [name for row in rows[1:] for name in row]
        bus.check(all(str(day) in shown for day in range(1, 29)), "the month's days are not all read: %s" % rows)
        picked = [bus.name(cell) for row in bus.table_rows(days) for cell in row if bus.selected(cell)]
        bus.check(picked == [str(int(held[-2:]))], "the calendar says %s is chosen, not %s" % (picked, held))
        # The first such day read is the month's: the days before it are the
        # last of the month before.
        day = next(cell for row in bus.table_rows(days)[1:] for cell in row if bus.name(cell) == chosen)
        bus.do(day)
        bus.wait_for(lambda: bus.text_of(field) == held[:-2] + chosen.zfill(2), "the field to take the day chosen")
        bus.wait_for(lambda: bus.gone(days), "the calendar to close")


# The shift report's figures, by the labels they stand beside, and its list.
SHIFT_FIGURES = ["الرصيد الافتتاحي:", "مبيعات نقدية:", "مبيعات بنكية:", "الخصومات الممنوحة:", "عدد الفواتير:",
                 "الرصيد النقدي المتوقع:"]
SHIFT_SALES = "العمليات والفواتير المنفذة بالوردية"
# Tabs enough to go round the page once.
TABS = 40


def whole_in(node, window):
    """The object shows, all of it inside the window."""
    x, y, w, h = bus.extents(node)
    wx, wy, ww, wh = bus.extents(window)
    return bus.showing(node) and w > 0 and h > 0 and wx <= x and x + w <= wx + ww and wy <= y and y + h <= wy + wh


def shift_figures_reached_by_tab(program):
    """At 800×600 a keyboard's reader reaches every figure of the shift
    chosen by Tab, from the shift's drop-down, each in view when reached,
    and then the list of the shift's sales."""
    window = program.window()
    shifts = drop_downs_named_by_purpose(window, ["قائمة الورديات المسجلة"])["قائمة الورديات المسجلة"]
    bus.choose(shifts, OLD_SHIFT)
    shows_sale(window, OLD_SALE)
    bus.take_keys(window, "التقارير والإحصائيات المالية")
    met = []
    with bus.Focus() as focus:
        while bus.name(focus.press_tab()) != "قائمة الورديات المسجلة":
            bus.check(len(focus.taken) < TABS, "Tab never reached the shift's drop-down")
        for _ in range(TABS):
            node = focus.press_tab()
            figure = next((label for label in SHIFT_FIGURES if bus.name(node).startswith(label)), None)
            if figure:
                bus.wait_for(lambda: whole_in(node, window), "%r to come into view" % bus.name(node))
                met.append(figure)
            elif bus.role(node) == "table":
                met.append(bus.name(node))
                break
    bus.check(met == SHIFT_FIGURES + [SHIFT_SALES],
              "Tab reached %s, not the figures %s and then the sales" % (met, SHIFT_FIGURES))


def refused_day_keeps_the_focus_and_says_why(program):
    window = program.window()
    open_tab(window, "تقرير المبيعات لفترة (Period Report)")
    field = bus.find(window, "text", "من تاريخ")
    held = bus.text_of(field)
    unreadable = "تاريخ غير مقروء"
    with bus.Heard() as heard, bus.Focus() as focus:
        bus.grab_focus(field)
        bus.wait_for(lambda: focus.last(("text",)) == field, "the field to take the focus")
        # Enter, then Tab, read the day typed: refused each time, heard, and
        # the field keeps the focus and says why.
        bus.set_text(field, "غدا")
        for times, key in ((1, bus.RETURN), (2, bus.TAB)):
            bus.press_key(key)
            heard.wait(unreadable, times)
            bus.check(field.getState().contains(pyatspi.STATE_FOCUSED) and focus.last(("text", "push button")) == field,
                      "the focus left the refused field for %r"
                      % bus.name(focus.last(("text", "push button", "check box"))))
            bus.check(unreadable in bus.description(field), "the field says %r" % bus.description(field))
        # Mended, it says nothing more, and Tab leaves it.
        bus.set_text(field, held[:-1])
        bus.press_key(ord(held[-1]))
        bus.wait_for(lambda: not bus.description(field), "the mended day to stop saying why it was refused")
        bus.press_key(bus.TAB)
        bus.wait_for(lambda: not field.getState().contains(pyatspi.STATE_FOCUSED), "Tab to leave the field")


def shift_tab_leaves_a_refused_day(program):
    """A last day typed before the first is refused and keeps Tab, but
    Shift+Tab goes back to the first day, which can mend it; the refusal
    stays on the last day, in words and description, until it is mended."""
    window = program.window()
    open_tab(window, "تقرير المبيعات لفترة (Period Report)")
    start = bus.find(window, "text", "من تاريخ")
    end = bus.find(window, "text", "إلى تاريخ")
    first = datetime.date.fromisoformat(bus.text_of(start))
    before = (first - datetime.timedelta(days=1)).isoformat()
    out_of_range = "التاريخ خارج المدى المسموح"

    def refusal_shown():
        return any(out_of_range in bus.name(label) for label in bus.find_all(window, "label"))

    with bus.Heard() as heard, bus.Focus() as focus:
        bus.grab_focus(end)
        bus.wait_for(lambda: focus.last(("text",)) == end, "the last day to take the focus")
        bus.set_text(end, before)
        bus.press_key(bus.TAB)
        heard.wait(out_of_range)
        bus.check(end.getState().contains(pyatspi.STATE_FOCUSED), "Tab left the refused day")
        bus.press_key_with(bus.TAB, bus.SHIFT)
        bus.wait_for(lambda: start.getState().contains(pyatspi.STATE_FOCUSED) and focus.last(("text",)) == start,
                     "Shift+Tab to go back to the first day")
        bus.check(out_of_range in bus.description(end), "the last day left says %r" % bus.description(end))
        bus.check(refusal_shown(), "the refusal's words went with the focus")
        bus.check(bus.text_of(end) == before, "the day typed became %r" % bus.text_of(end))
        # A first day on or before the last one typed mends it.
        bus.set_text(start, (first - datetime.timedelta(days=3)).isoformat())
        bus.press_key(bus.RETURN)
        bus.wait_for(lambda: not bus.description(end), "the mended last day to stop saying why it was refused")
        bus.wait_for(lambda: not refusal_shown(), "the refusal's words to go")
        bus.check(bus.text_of(end) == before, "the last day became %r" % bus.text_of(end))


def period_shows_only_what_is_in_view(program):
    window = program.window()
    open_tab(window, "تقرير المبيعات لفترة (Period Report)")
    bars = bus.wait_for(lambda: bus.find_all(window, "progress bar", only_showing=False), "the best sellers' bars")
    bus.check(any(bus.extents(bar)[3] > 0 and not bus.inside(bar, bus.seen_area(bar, window)) for bar in bars),
              "no bar out of view: %s"
              % [bus.extents(bar) for bar in bars])
    wrong = bus.misplaced(window)
    bus.check(not wrong, "on the period's tab: %s" % wrong[:5])


if __name__ == "__main__":
    bus.main({"DropDownsChosenThroughTheBus": ("reports", drop_downs_chosen_through_the_bus),
              "EntriesWhereTheListDrawsThem": ("reports", entries_where_the_list_draws_them),
              "EntriesWhereTheListDrawsThemNarrow": ("reports 420x800", entries_where_the_list_draws_them),
              "CalendarReadAndChosen": ("reports", calendar_read_and_chosen),
              "ShiftFiguresReachedByTab": ("reports 800x600", shift_figures_reached_by_tab),
              "RefusedDayKeepsTheFocusAndSaysWhy": ("reports", refused_day_keeps_the_focus_and_says_why),
              "ShiftTabLeavesARefusedDay": ("reports", shift_tab_leaves_a_refused_day),
              "PeriodShowsOnlyWhatIsInView": ("reports 420x600", period_shows_only_what_is_in_view)})
