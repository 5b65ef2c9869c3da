/*
 * Turns a double into its shortest round-trip text by taking the significant digits and exponent
 * from std::to_chars and placing the decimal point itself.
 */
#include "util/real_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace norvelle {

QString formatReal(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");

    // Shortest round-trip digits in scientific form, e.g. "1.5e+21", "-3e-07".
    char buf[64];
    // Without a precision, to_chars gives the shortest digits that read back as the same double.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);

    const bool negative = sci.front() == '-';
    if (negative)
        sci.erase(0, 1);
    const auto ePos = sci.find('e');
    std::string digits = sci.substr(0, ePos);
    // The digits lose their point: "1.5e+21" gives "15" and exponent 21.
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::stoi(sci.substr(ePos + 1));

    std::string out;
    const int n = exponent + 1; // position of the decimal point after the first digit
    const int k = int(digits.size());
    if (exponent >= -6 && exponent < 21) {
        if (n <= 0) {
            // E.g. 3e-06: n is -5, so five zeros follow "0." before "3", giving 0.000003.
            out = "0." + std::string(size_t(-n), '0') + digits;
        } else if (n >= k) {
            // E.g. 1e+20: digits "1", n is 21, so twenty zeros and ".0" follow.
            out = digits + std::string(size_t(n - k), '0') + ".0";
        } else {
            out = digits.substr(0, size_t(n)) + "." + digits.substr(size_t(n));
        }
    } else {
        out = digits.substr(0, 1);
        if (k > 1)
            out += "." + digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(exponent));
    }
    // Negative zero reaches this step with its sign, so it gives "-0.0".
    if (negative)
        out.insert(out.begin(), '-');
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

} // namespace norvelle
