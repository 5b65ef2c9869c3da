#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace norvelle {

// How deep JSON from outside (a LAN peer, the phone, the cloud, a backup
// file, the preferences file) may nest arrays and objects. What the system
// itself writes stays within a few levels; the bound is what keeps every
// walk of a parsed value (its text form, a copy, a comparison, which recurse
// once per level) far from the end of the stack, whatever a peer sends.
inline constexpr int kMaxOutsideJsonDepth = 32;

// Whether the JSON text opens no more than maxDepth arrays and objects
// inside one another. Only the brackets outside strings are counted, in one
// pass without recursion; the text is not otherwise checked, so broken JSON
// within the bound answers true and is the parser's to refuse.
bool jsonNestingWithin(std::string_view text, int maxDepth = kMaxOutsideJsonDepth);

// Parses JSON from outside: a discarded value (is_discarded()) for text that
// is not JSON and, before the parser sees any of it, for text that nests
// deeper than kMaxOutsideJsonDepth. Never throws for bad input.
template <typename Json = nlohmann::ordered_json>
Json parseOutsideJson(std::string_view text)
{
    if (!jsonNestingWithin(text))
        return Json(Json::value_t::discarded);
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

} // namespace norvelle
