// UTF-8 helpers for text that is revealed or measured character by character:
// a character is one code point, and a prefix never cuts a multi-byte sequence.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::utf8 {

// Number of code points in `s`. A stray continuation byte belongs to the
// character before it (at the very start it belongs to none).
size_t CodePointCount(std::string_view s);

// The first `count` code points of `s` (all of it when it holds fewer).
std::string_view Prefix(std::string_view s, size_t count);

}  // namespace engine::utf8
