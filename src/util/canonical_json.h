#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace norvelle {

// The one JSON text of a value, byte for byte, wherever the bytes matter (sync
// payloads, the backup checksum, wire messages): the writer and any later
// reader that re-encodes must agree exactly.
// - compact: no white space; object members in insertion order;
// - integers in decimal; reals in their shortest round-trip text, always with
//   a fraction or an exponent (5.0, 1e-7, 1.5e+21);
// - strings escape only the quote, the backslash and characters below U+0020
//   (\b \t \n \f \r, the others as \u00xx in lowercase hex); a lone surrogate
//   in the bytes (ED A0..BF xx) is written as \udxxx; every other character,
//   "/" and non-ASCII text included, stands as itself in UTF-8.
// Throws std::invalid_argument for what JSON cannot hold: a NaN or infinite
// real, a binary value, a string that is not UTF-8.
// The text is UTF-8 in a std::string, the form nlohmann keeps its own strings
// in; hashing and sockets take it with QByteArray::fromStdString.
std::string canonicalJson(const nlohmann::ordered_json& value);

// Whether canonicalJson can write these bytes as a string: UTF-8, with lone
// surrogates let through (they are written as escapes).
bool isJsonText(std::string_view bytes);
// Whether the bytes are UTF-8 proper: no lone surrogates either, so that a
// JSON reader takes the text back.
bool isUtf8Text(std::string_view bytes);

// canonicalJson of one string or one real, appended: for writers that encode
// a value piece by piece. The same exceptions.
void appendJsonString(std::string& out, std::string_view text);
void appendJsonReal(std::string& out, double value);

} // namespace norvelle
