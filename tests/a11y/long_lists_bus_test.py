#!/usr/bin/python3
"""A shop's catalogue through the accessibility bus: the sale screen over
3 000 products. A reader that walked every tile of the grid is told of a
filter in a few events, not one per tile it ever asked for; the tile it
stood on is told gone. Every tile stays within a reader's reach, and the
grid is not one a reader counts tile by tile as it comes into it.

  long_lists_bus_test.py BUS_SCREENS [TEST...]   (inside tests/a11y/on-bus)
"""
import pyatspi
from gi.repository import GLib

import bus

PRODUCTS = 3000
# What telling a reader of a filter may cost, whatever it asked for before:
# the tiles lately named by an event, each told hidden and gone.
MOST_EVENTS = 100


class Events:
    """The events of the given types a reader receives, by their source
    (read as they come: the source may be gone by the time it is asked
    anything)."""

    def __init__(self, *event_types):
        self.events = []
        self._types = event_types
        for event_type in event_types:
            pyatspi.Registry.registerEventListener(self._take, event_type)

    def _take(self, event):
        self.events.append((event.type, event.source, event.detail1))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for event_type in self._types:
            pyatspi.Registry.deregisterEventListener(self._take, event_type)

    def _received(self):
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)
        return list(self.events)

    def count(self):
        return len(self._received())

    def hidden(self, node):
        return any(kind == "object:state-changed:showing" and not shows and source == node
                   for kind, source, shows in self._received())


def grid_of(window):
    grid = bus.find(window, bus.GRID)
    bus.wait_for(lambda: grid.childCount == PRODUCTS, "the %d products" % PRODUCTS)
    return grid


def search_field(window):
    return bus.find(window, "text", "البحث باسم المنتج", exact=False)


def a_filter_is_told_in_a_few_events(program):
    window = program.window()
    grid = grid_of(window)
    # The reader walks every tile, as Orca does counting a list's items.
    tiles = [grid.getChildAtIndex(number) for number in range(grid.childCount)]
    bus.check(all(bus.role(tile) == "push button" for tile in tiles), "a tile is not a button")
    # Its keys go into the grid and stand on a tile for a while, and go
    # back to the search.
    search = search_field(window)
    bus.grab_focus(search)
    bus.wait_for(lambda: bus.has_focus(search), "the focus on the search")
    with bus.Focus() as focus:
        stood_on = focus.press_tab()
        while bus.role(stood_on.parent) != bus.GRID:
            stood_on = focus.press_tab()
    bus.grab_focus(search)
    bus.wait_for(lambda: bus.has_focus(search), "the focus back on the search")
    with Events("object:children-changed", "object:state-changed:showing") as told:
        bus.set_text(search, "صنف 12")
        bus.wait_for(lambda: grid.childCount < PRODUCTS, "the filter")
        bus.wait_for(lambda: told.hidden(stood_on), "the tile stood on told gone")
        grid.childCount  # a round trip: what the program sent before it has come
        count = told.count()
    bus.check(count <= MOST_EVENTS, "a filter told a reader %d events, more than %d" % (count, MOST_EVENTS))


def every_tile_within_reach(program):
    window = program.window()
    grid = grid_of(window)
    last = grid.getChildAtIndex(PRODUCTS - 1)
    bus.check(bus.name(last) == "صنف %d" % PRODUCTS, "the last tile reads %r" % bus.name(last))
    bus.do(last)
    bus.find(window, "push button", "حذف الصنف: صنف %d" % PRODUCTS)
    # A reader coming into a list or list box counts its items first, one
    # question to the program apiece: thousands of tiles would keep it
    # silent for seconds to minutes.
    bus.check(bus.role(grid) not in ("list", "list box"), "the grid is a %s" % bus.role(grid))


if __name__ == "__main__":
    bus.main({"AFilterIsToldInAFewEvents": ("catalogue-%d" % PRODUCTS, a_filter_is_told_in_a_few_events),
              "EveryTileWithinReach": ("catalogue-%d" % PRODUCTS, every_tile_within_reach)})
