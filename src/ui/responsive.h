#pragma once

namespace norvelle::Responsive {

// Width breakpoints that scale titles, page margins and text. Each takes the
// width available to the page in logical pixels; a bound belongs to the upper
// band, and a width that is not a finite number counts as wide.

// A page of a form and a list puts the two side by side from this width.
inline constexpr int panelsSideBySideFrom = 700;
// A form card puts its fields side by side on one line from this width.
inline constexpr int formFieldsOneLineFrom = 420;

// 18 under 420, 20 under 700, 24 from 700.
double titleFontSize(double width);
// 12 under 420, 16 under 700, 24 from 700.
double pagePadding(double width);
// 0.88 under 360, 0.94 under 700, 1.0 under 1100, 1.08 from 1100.
double fontScale(double width);

} // namespace norvelle::Responsive
