#include "util/canonical_json.h"

#include "util/real_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace norvelle {

namespace {

using Json = nlohmann::ordered_json;

void writeEscapedUnit(std::string& out, unsigned unit)
{
    char buf[8];
    // %04x gives four lowercase hex digits. The largest unit passed is a surrogate no higher than
    // 0xDFFF, so six characters plus the terminator fit in buf.
    std::snprintf(buf, sizeof buf, "\\u%04x", unit);
    out += buf;
}

void writeAscii(std::string& out, unsigned char c)
{
    switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default:
        if (c < 0x20)
            writeEscapedUnit(out, c);
        else
            out += char(c);
    }
}

// Length of the well-formed UTF-8 sequence starting at p, or 0 when it is not
// one. Encoded surrogates (ED A0..BF xx) are let through as length 3: they are
// not UTF-8, but the text can still carry them as escapes.
size_t sequenceLength(const unsigned char* p, size_t available)
{
    const unsigned char lead = p[0];
    size_t length = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    // Leads C0 and C1 are refused because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            secondLow = 0xA0; // shorter forms are overlong
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            secondLow = 0x90; // overlong
        if (lead == 0xF4)
            secondHigh = 0x8F; // beyond U+10FFFF
    } else {
        return 0;
    }
    // The length check comes first, so a lead byte cut off at the end of the text gives 0 without
    // p[1] being read.
    if (available < length || p[1] < secondLow || p[1] > secondHigh)
        return 0;
    for (size_t k = 2; k < length; ++k) {
        if (p[k] < 0x80 || p[k] > 0xBF)
            return 0;
    }
    return length;
}

// Called only where a three-byte sequence was already accepted. With lead ED, a second byte of
// A0..BF is what distinguishes surrogates from ordinary characters.
bool isEncodedSurrogate(const unsigned char* p) { return p[0] == 0xED && p[1] >= 0xA0; }

// Length of the character at p (1 for ASCII), 0 when the bytes there are no
// character canonicalJson can write.
size_t characterLength(const unsigned char* p, size_t available)
{
    return p[0] < 0x80 ? 1 : sequenceLength(p, available);
}

void writeString(std::string& out, std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    out += '"';
    for (size_t i = 0; i < size;) {
        if (p[i] < 0x80) {
            writeAscii(out, p[i]);
            ++i;
            continue;
        }
        const size_t length = characterLength(p + i, size - i);
        if (length == 0)
            throw std::invalid_argument("JSON text must be UTF-8: malformed bytes in a string");
        if (isEncodedSurrogate(p + i))
            writeEscapedUnit(out, ((p[i] & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu));
        else
            out.append(text.substr(i, length));
        i += length;
    }
    out += '"';
}

void writeReal(std::string& out, double value)
{
    if (!std::isfinite(value))
        throw std::invalid_argument("JSON has no form for NaN or infinity");
    out += formatReal(value).toStdString();
}

void writeScalar(std::string& out, const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null: out += "null"; return;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
    // Signed and unsigned integers are read in their own types, so a value above the int64 range
    // keeps its digits.
    case Json::value_t::number_integer: out += std::to_string(value.get<std::int64_t>()); return;
    case Json::value_t::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); return;
    case Json::value_t::number_float: writeReal(out, value.get<double>()); return;
    case Json::value_t::string: writeString(out, value.get_ref<const std::string&>()); return;
    case Json::value_t::binary: throw std::invalid_argument("JSON has no form for binary values");
    case Json::value_t::discarded: throw std::invalid_argument("a discarded value has no JSON form");
    case Json::value_t::object:
    case Json::value_t::array: throw std::logic_error("containers are written by canonicalJson itself");
    }
}

// One open array or object: what remains of its members.
struct Frame {
    // next and end step through the container's members, first keeps the comma off the first
    // member, and isObject decides whether keys are written and which bracket closes.
    Json::const_iterator next;
    Json::const_iterator end;
    bool isObject;
    bool first;
};

} // namespace

bool isJsonText(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // Empty input counts as text, and a lone surrogate passes here even though isUtf8Text refuses
    // it.
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = characterLength(p + i, bytes.size() - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

bool isUtf8Text(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = characterLength(p + i, bytes.size() - i);
        if (length == 0 || (length == 3 && isEncodedSurrogate(p + i)))
            return false;
        i += length;
    }
    return true;
}

void appendJsonString(std::string& out, std::string_view text)
{
    writeString(out, text);
}

void appendJsonReal(std::string& out, double value)
{
    writeReal(out, value);
}

std::string canonicalJson(const Json& value)
{
    // An explicit stack rather than recursion: values re-encoded from files or
    // peers may nest deeper than the call stack would bear.
    std::string out;
    std::vector<Frame> open;
    // A scalar is written whole, but a container gets only its opening bracket plus a pushed
    // frame, and the loop below writes its members.
    const auto writeValue = [&](const Json& v) {
        if (!v.is_structured()) {
            writeScalar(out, v);
            return;
        }
        out += v.is_object() ? '{' : '[';
        open.push_back({v.cbegin(), v.cend(), v.is_object(), true});
    };

    writeValue(value);
    while (!open.empty()) {
        Frame& frame = open.back();
        // An empty container closes at once, which gives {} or [].
        if (frame.next == frame.end) {
            out += frame.isObject ? '}' : ']';
            open.pop_back();
            continue;
        }
        if (!frame.first)
            out += ',';
        frame.first = false;
        if (frame.isObject) {
            writeString(out, frame.next.key());
            out += ':';
        }
        const Json& member = *frame.next;
        // The iterator is advanced before writeValue because push_back may reallocate open and
        // leave frame dangling.
        ++frame.next;
        writeValue(member); // may grow the stack: frame is not used after this
    }
    return out;
}

} // namespace norvelle
