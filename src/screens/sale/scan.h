#pragma once

#include <QString>
#include <QStringList>

namespace norvelle {

// A text field as it stood: its text, caret and selection.
struct FieldState {
    QString text;
    int cursor = 0;
    int selectionStart = -1; // -1: nothing selected
    int selectionLength = 0;

    // The text after typing into it: what was selected goes.
    QString afterTyping(const QString& typed) const;
};

// A barcode reader's code, as its keys came, from its first key to its end.
//
// A reader types faster than anyone, but its first key or two may reach the
// program well ahead of the rest (a busy machine, a slow hub, a wireless
// reader): they came as a person's keys would, before the burst was told
// apart, and are its leading keys. Keys typed before them far apart are a
// person's, not the code's.
struct Scan {
    QStringList leading; // each leading key's text, in order
    QString burst;       // the keys typed at a reader's pace, from the first pair of them
    bool intoSearch = false;
    bool endedByEnter = false;
    // Into the search field: the field as it stood before the scan's first
    // key, and whether the scan's keys stand in it now after that as typed
    // (nothing else changed it meanwhile).
    FieldState fieldBefore;
    bool standsInField = false;

    // The whole code, leading keys and all.
    QString code() const;
    // What the code may be, longest first: the whole code, then without
    // its leading keys one by one; trimmed, none empty, none twice.
    QStringList codes() const;
};

} // namespace norvelle
