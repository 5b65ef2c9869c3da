#pragma once

namespace norvelle {

// A screen reader names every drop-down by what it chooses: its accessible
// name, else the label it is the buddy of (a form row's label, or the label
// above a drop-down that waits for its list), never by the entry it shows
// (the toolkit on Linux names a drop-down by that, so that a unit box says
// only "kg" and a reason box only "تلف"). It reads the entry shown as the
// drop-down's value: its text, and the selected one of its entries, which
// are its children, each where the opened list draws it, each pressed to
// choose it as the person's click in the list would. A drop-down named of
// its own ("المادة، البند 3") tells of no label, which a reader would say
// instead. It takes the focus given through the bus as fields and buttons
// do, tells of its list open as "expanded", and its changes as choice_changes
// says. Call once the application exists; calling again changes nothing.
void readDropDownsByPurpose();

} // namespace norvelle
