/*
 * Counts and cuts UTF-8 text by its lead bytes alone; nothing is validated, so malformed input
 * still gives a result.
 */
#include "engine/ui/utf8.h"

namespace engine::utf8 {

namespace {
bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }
}  // namespace

size_t CodePointCount(std::string_view s) {
    size_t n = 0;
    for (unsigned char b : s)
        if (!IsContinuation(b)) ++n;
    return n;
}

std::string_view Prefix(std::string_view s, size_t count) {
    size_t starts = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (IsContinuation(static_cast<unsigned char>(s[i]))) continue;
        // Stops before the first lead byte beyond `count`: "aéb" with 2 returns three bytes, since
        // é takes two.
        if (starts == count) return s.substr(0, i);
        ++starts;
    }
    return s;
}

}  // namespace engine::utf8
