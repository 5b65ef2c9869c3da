#!/usr/bin/python3
"""The settings page through the accessibility bus, as a screen reader reads
and works it: the system's file dialog that the logo's button opens reads
the folder's files as a table (rows, columns under their titles) that
answers for every cell, and as a list in its other view; a file pressed is
chosen as a click chooses it. A control below the fold given the focus
through the bus comes into view, as it does by Tab; a page scrolled by the
wheel stays where it was left when the focus is only given back.

  settings_page_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import pyatspi

import bus

PICTURES = ["logo-1.png", "logo-2.png", "logo-3.png"]  # in the folder the program works in


def files_read_and_chosen(program):
    window = program.window()
    with bus.Reader():
        bus.do(bus.find(window, "push button", "اختيار شعار"))
        dialog = bus.dialog(program, "اختيار شعار")

        # Found by what it lists: the toolkit's own reading called it a tree.
        def listing():
            return next((view for view in bus.walk(dialog) if bus.role(view) in ("table", "tree")
                         and sorted(bus.name(cell) for cell in bus.children(view) if bus.name(cell) in PICTURES)
                         == PICTURES), None)
        files = bus.wait_for(listing, "the folder's pictures listed")
        bus.ask_every_cell(files)
        rows, columns, titles = bus.table_outline(files)
        bus.check(bus.role(files) == "table" and rows == 3 and columns == 4 and all(titles),
                  "the files read as a %s of %d rows under %s" % (bus.role(files), rows, titles))
        bus.check(sorted(bus.name(row[0]) for row in bus.table_rows(files)) == PICTURES,
                  "the rows start with %s" % [bus.name(row[0]) for row in bus.table_rows(files)])
        lists = [[bus.name(item) for item in bus.children(view)]
                 for view in bus.find_all(dialog, "list", only_showing=False)]
        # A list reads the column it shows, not the sizes and types beside.
        bus.check(PICTURES in [sorted(items) for items in lists], "no list of the pictures among %s" % lists)

        chosen = next(row[0] for row in bus.table_rows(files) if bus.name(row[0]) == "logo-2.png")
        bus.do(chosen)
        name_field = bus.find(dialog, "text", "اسم الملفّ:")
        bus.wait_for(lambda: bus.text_of(name_field) == "logo-2.png", "the file pressed to be named in the field")
        bus.do(bus.find(dialog, "push button", "ألغِ"))
        bus.wait_for(lambda: bus.gone(dialog), "the cancelled dialog to close")


def focus_given_through_the_bus_comes_into_view(program):
    window = program.window()
    switch = bus.find(window, "push button", "بدء استقبال أجهزة الويتر", only_showing=False)
    bus.check(not bus.inside(switch, bus.extents(window)), "%r is in view from the start, at %s"
              % (bus.name(switch), bus.extents(switch)))
    bus.grab_focus(switch)
    bus.wait_for(lambda: switch.getState().contains(pyatspi.STATE_FOCUSED), "the switch to take the focus")
    bus.wait_for(lambda: bus.showing(switch) and bus.inside(switch, bus.extents(window)),
                 "the switch, at %s, to come into view" % (bus.extents(switch),))


def wheel_down_past(window, field, distance):
    """Turns the wheel over the page, notch by notch, each one waited for,
    until the field stands the distance higher than it did."""
    top = bus.extents(field)[1]
    for _ in range(100):
        before = bus.extents(field)[1]
        if before <= top - distance:
            return
        bus.turn_wheel(window)
        bus.wait_for(lambda: bus.extents(field)[1] < before, "the wheel to scroll the page")
    raise bus.Failure("the wheel never took the page %d px down" % distance)


def close_a_dialog_over_the_page(program, window):
    bus.do(bus.find(window, "push button", "تفريغ البيانات", only_showing=False))
    dialog = bus.wait_for(lambda: next((w for w in program.windows()
                                        if bus.role(w) == "dialog" and bus.name(w) == "تفريغ البيانات"), None),
                          "the dialog to open")
    bus.do(bus.find(dialog, "push button", "إلغاء"))
    bus.wait_for(lambda: bus.gone(dialog), "the dialog to close")
    bus.keys_back(program, window)


def page_stays_where_the_wheel_left_it(give_back):
    """The focus on the first field, the wheel scrolls the page far down;
    the focus given back to the field (a dialog closed, the window taking
    the keys again) leaves the page where the wheel left it."""
    def test(program):
        window = program.window()
        name = bus.find(window, "text", "اسم الشركة")
        bus.grab_focus(name)
        bus.wait_for(lambda: name.getState().contains(pyatspi.STATE_FOCUSED), "the name to take the focus")
        wheel_down_past(window, name, 300)
        held = bus.extents(name)
        give_back(program, window)
        # Once the field has the focus again, anything that would scroll
        # for it has: it is asked after the focus came.
        bus.wait_for(lambda: name.getState().contains(pyatspi.STATE_FOCUSED), "the focus to come back to the name")
        bus.check(bus.extents(name) == held, "the page jumped: the name stood at %s, now at %s"
                  % (held, bus.extents(name)))
    return test


if __name__ == "__main__":
    bus.main({"FilesReadAndChosen": ("settings", files_read_and_chosen),
              "FocusGivenThroughTheBusComesIntoView": ("settings", focus_given_through_the_bus_comes_into_view),
              "ScrolledPageStaysWhenADialogCloses":
                  ("settings 800x600", page_stays_where_the_wheel_left_it(close_a_dialog_over_the_page)),
              "ScrolledPageStaysWhenTheWindowComesBack":
                  ("settings 800x600", page_stays_where_the_wheel_left_it(bus.keys_elsewhere_and_back))})
