/*
 * Checks the guard on JSON from outside the program. jsonNestingWithin scans text for bracket
 * depth without parsing it, and parseOutsideJson answers text that is too deep or malformed with a
 * discarded value. The depth scan counts only brackets outside strings and tracks escapes, so a
 * value at kMaxOutsideJsonDepth passes and one level more is refused before any parser walks it.
 */
#include "util/outside_json.h"

#include <gtest/gtest.h>

#include <string>

using namespace norvelle;

namespace {

// Builds depth opening brackets followed by as many closing ones.
std::string nested(int depth, char open = '[', char close = ']')
{
    return std::string(size_t(depth), open) + std::string(size_t(depth), close);
}

} // namespace

// Closings that come before any opening do not make a later full-depth value count as too deep. An
// unterminated string hides everything after its quote.
TEST(OutsideJson, CountsOnlyTheBracketsOutsideStrings)
{
    const std::string deep = nested(kMaxOutsideJsonDepth + 1);
    const struct {
        const char* name;
        std::string text;
        bool within;
    } cases[] = {
        {"flat", R"({"a":1,"b":[1,2],"c":{"d":null}})", true},
        {"at the bound", nested(kMaxOutsideJsonDepth), true},
        {"one past the bound", deep, false},
        {"objects count as arrays do", "{\"a\":" + nested(kMaxOutsideJsonDepth, '{', '}') + "}", false},
        {"siblings do not add up", nested(kMaxOutsideJsonDepth) + "," + nested(kMaxOutsideJsonDepth), true},
        {"brackets inside a string", "[\"" + deep + "\"]", true},
        {"an escaped quote keeps the string open", "[\"\\\"" + deep + "\"]", true},
        {"an escaped backslash ends before the quote", "[\"\\\\\"," + deep + "]", false},
        {"more closings than openings", "]]]]" + nested(kMaxOutsideJsonDepth), true},
        {"an unterminated string", "[\"" + deep, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jsonNestingWithin(c.text), c.within) << c.name;
}

TEST(OutsideJson, ADeepValueIsRefusedBeforeAnythingWalksIt)
{
    // Deep enough to overflow the stack of anything that recurses per level.
    const std::string deep = "{\"type\":" + nested(100'000) + "}";
    EXPECT_TRUE(parseOutsideJson(deep).is_discarded());
    EXPECT_TRUE(parseOutsideJson<nlohmann::json>(deep).is_discarded());
    EXPECT_TRUE(parseOutsideJson("{\"a\":").is_discarded());
    const auto value = parseOutsideJson(R"({"b":[1,{"c":"]"}],"a":2})");
    ASSERT_TRUE(value.is_object());
    EXPECT_EQ(value.dump(), R"({"b":[1,{"c":"]"}],"a":2})");
}
