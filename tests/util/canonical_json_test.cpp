/*
 * Checks canonicalJson, which turns an nlohmann ordered_json value into one fixed text: scalars in
 * a single spelling, strings with minimal escaping, and members in insertion order with no white
 * space. Each test compares the exact bytes written for a table of values. The reread test ties
 * writing to parsing, since text produced this way parses and writes back unchanged. Values that
 * JSON has no text for (non-finite numbers, binary data, malformed UTF-8) must raise
 * std::invalid_argument rather than yield any text.
 */
#include "util/canonical_json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

using norvelle::canonicalJson;
using Json = nlohmann::ordered_json;

// The three 64-bit extremes show that integers are written digit for digit rather than as reals,
// whether the Json value holds them as signed or as unsigned.
TEST(CanonicalJson, WritesScalarsInTheirOneForm)
{
    const struct {
        Json value;
        const char* text;
    } cases[] = {
        {nullptr, "null"},
        {true, "true"},
        {false, "false"},
        {0, "0"},
        {-42, "-42"},
        {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
        // Reals keep a fraction or an exponent, in their shortest round-trip text.
        {5.0, "5.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {17500.0, "17500.0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-2.68, "-2.68"},
        {1e-7, "1e-7"},
        {1e-6, "0.000001"},
        {1e20, "100000000000000000000.0"},
        {1.5e21, "1.5e+21"},
        {Json::object(), "{}"},
        {Json::array(), "[]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(canonicalJson(c.value), c.text) << "for " << c.text;
}

TEST(CanonicalJson, EscapesOnlyQuotesBackslashesAndControlCharacters)
{
    const struct {
        std::string value;
        const char* text;
    } cases[] = {
        {"", R"("")"},
        {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("a\0b", 3), R"("a\u0000b")"},
        {"\x01\x1f\x0b", R"("\u0001\u001f\u000b")"},
        {"\x7f", "\"\x7f\""},
        {"a/b</c>", R"("a/b</c>")"},
        {"جنيه سوداني", "\"جنيه سوداني\""},
        {"\u2028 \U0001F600 \u00e9", "\"\u2028 \U0001F600 \u00e9\""},
        // Lone surrogates carried in the bytes (from stored text) become escapes.
        {"\xED\xA0\x80", R"("\ud800")"},
        {"x\xED\xBF\xBFy", R"("x\udfffy")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(canonicalJson(Json(c.value)), c.text) << "for " << c.text;
}

// Keys come out in the order they were added ("zeta" before "alpha"), which relies on
// ordered_json. A key holding a quote and a newline is escaped like any other string.
TEST(CanonicalJson, KeepsInsertionOrderWithoutWhiteSpace)
{
    Json item;
    item["productId"] = "p-1";
    item["quantity"] = 2.0;
    item["lineTotal"] = 5.5;
    Json payload;
    payload["zeta"] = 1;
    payload["alpha"] = Json::array({item, nullptr, Json::array({Json::array()}), Json::object()});
    payload["a\"key\n"] = "v";
    payload["nested"] = {{"b", false}, {"a", 1e-7}};

    EXPECT_EQ(canonicalJson(payload),
              R"({"zeta":1,"alpha":[{"productId":"p-1","quantity":2.0,"lineTotal":5.5},null,[[]],{}],)"
              R"("a\"key\n":"v","nested":{"b":false,"a":1e-7}})");
}

TEST(CanonicalJson, RereadTextWritesTheSameBytes)
{
    // The backup checksum relies on this: parsing the text and writing it again
    // gives the same bytes (whole numbers stay integers, reals stay reals).
    const std::string text =
        R"({"tables":{"t":[{"id":"x","n":3,"r":3.0,"e":1.5e+21,"s":"\u0001/\"ع","z":null,"b":true}]}})";
    EXPECT_EQ(canonicalJson(Json::parse(text)), text);
}

// 200,000 levels of arrays parse and write back byte for byte, so the writer has to walk the value
// without recursing once per level.
TEST(CanonicalJson, NestingDepthIsNotLimitedByTheCallStack)
{
    constexpr size_t depth = 200'000;
    const std::string text = std::string(depth, '[') + std::string(depth, ']');
    EXPECT_EQ(canonicalJson(Json::parse(text)), text);
}

// The infinity buried inside an array and an object shows that the check reaches nested members,
// not only the top value.
TEST(CanonicalJson, RefusesWhatJsonCannotHold)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const Json refused[] = {
        std::numeric_limits<double>::quiet_NaN(),
        inf,
        -inf,
        Json::array({1, Json::object({{"deep", inf}})}),
        Json::binary({1, 2, 3}),
        // Malformed UTF-8: a cut sequence, an overlong form, bytes that never
        // start a character, a code point beyond U+10FFFF, and one in a key.
        Json("\xC3"),
        Json("\xC0\x80"),
        Json("\xE0\x80\xAF"),
        Json("\xFF"),
        Json("\x80"),
        Json("\xF4\x90\x80\x80"),
        Json::object({{"bad\xC3", 1}}),
    };
    for (const Json& value : refused)
        EXPECT_THROW(canonicalJson(value), std::invalid_argument) << "for value of type " << value.type_name();
}
