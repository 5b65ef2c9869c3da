#pragma once

#include "util/canonical_json.h"
#include "util/outside_json.h"

#include <charconv>
#include <cmath>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace norvelle {

// Reads JSON text and hands its events to `handler` exactly as nlohmann's
// SAX parser does (the same calls with the same values, strict RFC 8259, a
// UTF-8 byte order mark skipped, nothing but white space after the value),
// several times faster: a backup file of a big tenant is read twice per
// restore, and the library's reader spends most of that time per character.
// Answers false for text that is no JSON, for text that nests arrays and
// objects deeper than kMaxOutsideJsonDepth (a file is read from outside; what
// is built from it must never be walked to a depth the file chose), or when a
// handler call answers false; what a handler throws passes through.
template <typename Handler>
class JsonEventScanner {
public:
    JsonEventScanner(const char* begin, const char* end, Handler& handler) : m_p(begin), m_end(end), m_handler(handler)
    {
    }

    bool run()
    {
        if (m_p != m_end && byte(*m_p) == 0xEF) {
            if (m_end - m_p < 3 || byte(m_p[1]) != 0xBB || byte(m_p[2]) != 0xBF)
                return false;
            m_p += 3;
        }
        std::vector<bool> open; // true: an object
        for (;;) {
            // A value.
            skipSpace();
            if (m_p == m_end)
                return false;
            switch (*m_p) {
            case '{':
                if (open.size() >= size_t(kMaxOutsideJsonDepth))
                    return false;
                ++m_p;
                if (!m_handler.start_object(std::size_t(-1)))
                    return false;
                skipSpace();
                if (m_p != m_end && *m_p == '}') {
                    ++m_p;
                    if (!m_handler.end_object())
                        return false;
                    break;
                }
                open.push_back(true);
                if (!key())
                    return false;
                continue;
            case '[':
                if (open.size() >= size_t(kMaxOutsideJsonDepth))
                    return false;
                ++m_p;
                if (!m_handler.start_array(std::size_t(-1)))
                    return false;
                skipSpace();
                if (m_p != m_end && *m_p == ']') {
                    ++m_p;
                    if (!m_handler.end_array())
                        return false;
                    break;
                }
                open.push_back(false);
                continue;
            case '"':
                if (!string() || !m_handler.string(m_text))
                    return false;
                break;
            case 't':
                if (!literal("true") || !m_handler.boolean(true))
                    return false;
                break;
            case 'f':
                if (!literal("false") || !m_handler.boolean(false))
                    return false;
                break;
            case 'n':
                if (!literal("null") || !m_handler.null())
                    return false;
                break;
            default:
                if (!number())
                    return false;
            }
            // What follows a value: the next member or element, or the end
            // of containers.
            for (;;) {
                skipSpace();
                if (open.empty())
                    return m_p == m_end;
                if (m_p == m_end)
                    return false;
                const char c = *m_p++;
                if (c == ',') {
                    if (open.back() && !key())
                        return false;
                    break;
                }
                if (c != (open.back() ? '}' : ']'))
                    return false;
                const bool object = open.back();
                open.pop_back();
                if (!(object ? m_handler.end_object() : m_handler.end_array()))
                    return false;
            }
        }
    }

private:
    static unsigned byte(char c) { return static_cast<unsigned char>(c); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    // A member's name and its colon.
    bool key()
    {
        skipSpace();
        if (m_p == m_end || *m_p != '"' || !string() || !m_handler.key(m_text))
            return false;
        skipSpace();
        if (m_p == m_end || *m_p != ':')
            return false;
        ++m_p;
        return true;
    }

    bool literal(std::string_view word)
    {
        if (std::string_view(m_p, size_t(m_end - m_p)).substr(0, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    bool digits()
    {
        if (m_p == m_end || !isDigit(*m_p))
            return false;
        while (m_p != m_end && isDigit(*m_p))
            ++m_p;
        return true;
    }

    // Integers without fraction or exponent that fit 64 bits are integers,
    // signed when negative; the rest are reals, refused beyond a double's range.
    bool number()
    {
        const char* start = m_p;
        if (*m_p == '-')
            ++m_p;
        if (m_p == m_end)
            return false;
        if (*m_p == '0')
            ++m_p;
        else if (!digits())
            return false;
        bool real = false;
        if (m_p != m_end && *m_p == '.') {
            ++m_p;
            if (!digits())
                return false;
            real = true;
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digits())
                return false;
            real = true;
        }
        if (!real) {
            if (*start == '-') {
                std::int64_t v = 0;
                if (std::from_chars(start, m_p, v).ec == std::errc())
                    return m_handler.number_integer(v);
            } else {
                std::uint64_t v = 0;
                if (std::from_chars(start, m_p, v).ec == std::errc())
                    return m_handler.number_unsigned(v);
            }
        }
        m_token.assign(start, m_p);
        double v = 0;
        if (std::from_chars(start, m_p, v).ec != std::errc()) {
            // Out of range: the C library's reading, as the library has it
            // (infinite, or zero), through the locale's decimal point.
            std::string local = m_token;
            for (char& c : local)
                if (c == '.')
                    c = *std::localeconv()->decimal_point;
            v = std::strtod(local.c_str(), nullptr);
        }
        if (!std::isfinite(v))
            return false; // the library refuses a number too big for a double
        return m_handler.number_float(v, m_token);
    }

    bool hex4(unsigned& unit)
    {
        if (m_end - m_p < 4)
            return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_p++;
            unit <<= 4;
            if (c >= '0' && c <= '9')
                unit |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                unit |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                unit |= unsigned(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    void appendUtf8(unsigned code)
    {
        if (code < 0x80) {
            m_text += char(code);
        } else if (code < 0x800) {
            m_text += char(0xC0 | (code >> 6));
            m_text += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            m_text += char(0xE0 | (code >> 12));
            m_text += char(0x80 | ((code >> 6) & 0x3F));
            m_text += char(0x80 | (code & 0x3F));
        } else {
            m_text += char(0xF0 | (code >> 18));
            m_text += char(0x80 | ((code >> 12) & 0x3F));
            m_text += char(0x80 | ((code >> 6) & 0x3F));
            m_text += char(0x80 | (code & 0x3F));
        }
    }

    bool escape()
    {
        if (m_p == m_end)
            return false;
        switch (*m_p++) {
        case '"': m_text += '"'; return true;
        case '\\': m_text += '\\'; return true;
        case '/': m_text += '/'; return true;
        case 'b': m_text += '\b'; return true;
        case 'f': m_text += '\f'; return true;
        case 'n': m_text += '\n'; return true;
        case 'r': m_text += '\r'; return true;
        case 't': m_text += '\t'; return true;
        case 'u': break;
        default: return false;
        }
        unsigned code = 0;
        if (!hex4(code) || (code >= 0xDC00 && code <= 0xDFFF))
            return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            // Only as the first of a pair.
            unsigned low = 0;
            if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                return false;
            m_p += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
                return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(code);
        return true;
    }

    // The string at the quote into m_text: runs of plain bytes at once,
    // checked as UTF-8 only where they hold more than ASCII.
    bool string()
    {
        ++m_p;
        m_text.clear();
        for (;;) {
            const char* run = m_p;
            bool ascii = true;
            while (m_p != m_end) {
                const unsigned c = byte(*m_p);
                if (c == '"' || c == '\\' || c < 0x20)
                    break;
                ascii = ascii && c < 0x80;
                ++m_p;
            }
            const std::string_view plain(run, size_t(m_p - run));
            if (!ascii && !isUtf8Text(plain))
                return false;
            m_text.append(plain);
            if (m_p == m_end || byte(*m_p) < 0x20)
                return false;
            if (*m_p++ == '"')
                return true;
            if (!escape())
                return false;
        }
    }

    const char* m_p;
    const char* const m_end;
    Handler& m_handler;
    std::string m_text;
    std::string m_token;
};

template <typename Handler>
bool scanJsonEvents(const char* begin, const char* end, Handler& handler)
{
    return JsonEventScanner<Handler>(begin, end, handler).run();
}

} // namespace norvelle
