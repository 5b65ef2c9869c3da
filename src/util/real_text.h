#pragma once

#include <QString>

namespace norvelle {

// The shortest decimal text that reads back as the same double, always with a
// point or an exponent: 1.0, 0.3, 100000000000000000000.0, 1e+21, 1e-7,
// 1.5e-7, -0.0. Plain digits are used for decimal exponents from -6 to 20, exponent
// form outside. NaN and the infinities give "NaN", "Infinity", "-Infinity".
QString formatReal(double value);

} // namespace norvelle
