#pragma once

#include <QDate>
#include <QStringView>

namespace norvelle {

// A day as a person types it: three groups of digits with one separator,
// "-", "/" or ".", used twice (blanks around it allowed). Year first
// ("2026-03-10") or day first ("10/03/2026"): the four-digit group is the
// year, the month is always in the middle. Digits may be ASCII or
// Arabic-Indic (U+0660–U+0669); direction marks a copied text carries are
// ignored. Anything else, a two-digit year included, is unreadable rather
// than a guess.
struct TypedDate {
    enum class Verdict {
        Day,        // the text names a day of the calendar
        Unreadable, // the text is not a date in one of those forms
        NoSuchDay,  // the form is right but the calendar has no such day (2026-02-30)
    };

    Verdict verdict = Verdict::Unreadable;
    QDate day; // valid only with Verdict::Day
};

TypedDate readTypedDate(QStringView text);

} // namespace norvelle
