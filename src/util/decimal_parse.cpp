#include "util/decimal_parse.h"

#include <charconv>
#include <string>
#include <system_error>

namespace norvelle {

namespace {

constexpr char16_t kArabicZero = u'\u0660';
constexpr char16_t kArabicNine = u'\u0669';
constexpr char16_t kArabicDecimalSeparator = u'\u066B';

// The trimmed text in ASCII: Arabic-Indic digits and the Arabic decimal
// separator become their ASCII counterparts, other ASCII characters are kept,
// and any other character makes the text unreadable. The grammar is checked
// afterwards on the ASCII form only.
std::optional<std::string> asciiForm(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    std::string out;
    out.reserve(size_t(trimmed.size()));
    for (const QChar qc : trimmed) {
        const char16_t c = qc.unicode();
        if (c >= kArabicZero && c <= kArabicNine)
            out += char('0' + (c - kArabicZero));
        else if (c == kArabicDecimalSeparator)
            out += '.';
        else if (c < 0x80)
            out += char(c);
        else
            return std::nullopt;
    }
    return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Advances past a run of digits and tells how many there were.
size_t skipDigits(const std::string& s, size_t& pos)
{
    const size_t start = pos;
    while (pos < s.size() && isDigit(s[pos]))
        ++pos;
    return pos - start;
}

void skipSign(const std::string& s, size_t& pos)
{
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-'))
        ++pos;
}

// True when the whole text is sign, mantissa and optional exponent.
bool isDecimalGrammar(const std::string& s)
{
    size_t pos = 0;
    skipSign(s, pos);
    size_t mantissaDigits = skipDigits(s, pos);
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        mantissaDigits += skipDigits(s, pos);
    }
    if (mantissaDigits == 0)
        return false;
    if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
        ++pos;
        skipSign(s, pos);
        if (skipDigits(s, pos) == 0)
            return false;
    }
    return pos == s.size();
}

bool isWholeGrammar(const std::string& s)
{
    size_t pos = 0;
    skipSign(s, pos);
    return skipDigits(s, pos) > 0 && pos == s.size();
}

// std::from_chars takes neither a leading "+" nor a mantissa that starts with
// ".": both are rewritten into forms it reads with the same value.
std::string forFromChars(std::string s)
{
    if (!s.empty() && s.front() == '+')
        s.erase(0, 1);
    const size_t mantissa = (!s.empty() && s.front() == '-') ? 1 : 0;
    if (mantissa < s.size() && s[mantissa] == '.')
        s.insert(mantissa, 1, '0');
    return s;
}

template <typename T>
std::optional<T> convert(const std::string& s)
{
    T value{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> parseDecimal(QStringView text)
{
    const auto ascii = asciiForm(text);
    if (!ascii || !isDecimalGrammar(*ascii))
        return std::nullopt;
    return convert<double>(forFromChars(*ascii));
}

std::optional<qint64> parseWholeNumber(QStringView text)
{
    const auto ascii = asciiForm(text);
    if (!ascii || !isWholeGrammar(*ascii))
        return std::nullopt;
    return convert<qint64>(forFromChars(*ascii));
}

} // namespace norvelle
