#include "util/outside_json.h"

#include <cstring>

namespace norvelle {

bool jsonNestingWithin(std::string_view text, int maxDepth)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    int depth = 0;
    while (p != end) {
        const char c = *p++;
        if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return false;
        } else if (c == ']' || c == '}') {
            // More closings than openings is broken JSON, not deep JSON.
            if (depth > 0)
                --depth;
        } else if (c == '"') {
            // A string: skip to its closing quote, past escaped characters.
            for (;;) {
                const void* stop = std::memchr(p, '"', size_t(end - p));
                if (!stop)
                    return true; // unterminated: the parser refuses it
                const char* quote = static_cast<const char*>(stop);
                size_t backslashes = 0;
                for (const char* b = quote; b != p && b[-1] == '\\'; --b)
                    ++backslashes;
                p = quote + 1;
                if (backslashes % 2 == 0)
                    break;
            }
        }
    }
    return true;
}

} // namespace norvelle
