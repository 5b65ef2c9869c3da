/*
 * Checks scanJsonEvents against the JSON library's SAX parser. Each input is read by both into an
 * EventLog; the two must agree on acceptance and, when the input is accepted, on the full event
 * text. EventLog writes strings and keys as hex bytes and reals by their exact bits, so any
 * difference in escaping or rounding shows. The inputs cover whitespace, a byte order mark,
 * escapes, surrogate pairs, UTF-8, integer limits and many malformed forms.
 */
#include "services/backup/tenant_backup_scan.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace norvelle::testing {
namespace {

// Writes every event down, values exactly (reals by their bits), so that two
// readers are compared event for event.
struct EventLog {
    std::string text;

    bool null() { return add("null"); }
    bool boolean(bool v) { return add(v ? "true" : "false"); }
    bool number_integer(std::int64_t v) { return add("int " + std::to_string(v)); }
    bool number_unsigned(std::uint64_t v) { return add("uint " + std::to_string(v)); }
    bool number_float(double v, const std::string&)
    {
        char bits[64];
        // %a prints the exact binary value in hex, so two reals that differ only in their last bit
        // give different lines.
        std::snprintf(bits, sizeof bits, "real %a", v);
        return add(bits);
    }
    bool string(std::string& v) { return add("string " + escaped(v)); }
    bool key(std::string& v) { return add("key " + escaped(v)); }
    bool binary(nlohmann::json::binary_t&) { return add("binary"); }
    bool start_object(std::size_t) { return add("{"); }
    bool end_object() { return add("}"); }
    bool start_array(std::size_t) { return add("["); }
    bool end_array() { return add("]"); }
    // Returning false makes sax_parse report failure, so for bad input only the yes or no is
    // compared, not any error text.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    bool add(const std::string& event)
    {
        text += event + '\n';
        return true;
    }
    static std::string escaped(const std::string& bytes)
    {
        // Each byte becomes two hex digits, e.g. 'A' gives 41, so an embedded NUL or a non-ASCII
        // byte is compared exactly.
        std::string out;
        for (unsigned char c : bytes) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02x", c);
            out += hex;
        }
        return out;
    }
};

// The library's answer and events, and the scanner's, for the same bytes.
void expectSameReading(const std::string& json)
{
    EventLog library;
    const bool libraryAccepts = nlohmann::json::sax_parse(json, &library);
    EventLog scanned;
    const bool scannerAccepts = scanJsonEvents(json.data(), json.data() + json.size(), scanned);
    EXPECT_EQ(scannerAccepts, libraryAccepts) << json;
    // Events of refused input are not compared; only the answer is.
    if (libraryAccepts) {
        EXPECT_EQ(scanned.text, library.text) << json;
    }
}

TEST(JsonEventScannerTest, ReadsWhatTheLibraryReadsEventForEvent)
{
    const std::vector<std::string> accepted{
        R"({"format":"x","tables":{"a":[{"id":"k","n":1,"p":1.5,"z":null,"b":true,"f":false}],"e":[]}})",
        " \r\n\t{ \"a\" : [ 1 , 2 ] , \"b\" : { } } \n",
        "\xEF\xBB\xBF{\"bom\":1}",
        R"(["\"\\\/\b\f\n\r\t","\u0041\u00e9\u20AC","\ud83d\ude00","\u0000x","plain /"])",
        "[\"\xD8\xB5\xD9\x86\xD9\x81\",\"\xF0\x9F\x98\x80\",\"\x7F\"]",
        "[0,-0,9223372036854775807,-9223372036854775808,18446744073709551615]",
        "[18446744073709551616,-9223372036854775809,-0.0,1.5e+21,1E2,1e-7,0.1,4.9e-324]",
        "[1e-400,-1e-400]",
        "[[[[[[[[[[[]]]]]]]]]]]",
        "\"top\"",
        "17",
    };
    for (const std::string& json : accepted)
        expectSameReading(json);
}

TEST(JsonEventScannerTest, RefusesWhatTheLibraryRefuses)
{
    const std::vector<std::string> refused{
        "",
        "  ",
        "{",
        "{\"a\":1",
        "{\"a\" 1}",
        "{\"a\":1,}",
        "{,}",
        "[1,]",
        "[1 2]",
        "{} x",
        "{}{}",
        "01",
        "[01]",
        "[-]",
        "[1.]",
        "[.5]",
        "[1e]",
        "[+1]",
        "[tru]",
        "[nul]",
        "[True]",
        "['a']",
        "[\"\\x\"]",
        "[\"\\u12\"]",
        "[\"\\ud800\"]",
        "[\"\\ud800\\u0041\"]",
        "[\"\\udc00\"]",
        "[\"tab\there\"]",
        std::string("[\"nul\0byte\"]", 11),
        "[\"\xC0\x80\"]",
        "[\"\xED\xA0\x80\"]",
        "[\"\xF5\x80\x80\x80\"]",
        "[\"\xC3\"]",
        "[\"open",
        "\xEF\xBB{}",
        "{\"a\":1}/*c*/",
        "[1e400]",
        "[-1e400]",
        "[1" + std::string(400, '0') + "]",
    };
    for (const std::string& json : refused)
        expectSameReading(json);
}

// A handler's "stop" ends the reading as a refusal, as with the library.
TEST(JsonEventScannerTest, HandlerThatStopsEndsTheReading)
{
    struct StopAtKey : EventLog {
        // key is not virtual, so this handler's version is used only because the scanner sees the
        // handler's own type. The expected text ends at the object's brace, with no key line.
        bool key(std::string&) { return false; }
    } handler;
    const std::string json = R"([1,{"a":2},3])";
    EXPECT_FALSE(scanJsonEvents(json.data(), json.data() + json.size(), handler));
    // 1 comes through number_unsigned, as it does from the library for a non-negative integer.
    EXPECT_EQ(handler.text, "[\nuint 1\n{\n");
}

} // namespace
} // namespace norvelle::testing
