// What every platform's Http shares: the error texts the game sees, the limit on
// an answer's size, reading file:/// addresses, and turning a finished image
// answer into its texture.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/data/assets.h"

namespace engine::http_common {

// Larger answers are refused: nothing the game downloads comes near this.
constexpr size_t kMaxBodyBytes = size_t{64} << 20;

constexpr const char* kOfflineError = "Cannot resolve destination host";
constexpr const char* kFileError = "Cannot connect to destination host";

// `prefix` is lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
// The standard phrase of an HTTP error status, for the "HTTP/1.1 404 Not Found" line.
const char* ReasonPhrase(long status);
// The texture a failed image request gets: blank, named after its address.
TextureRef ErrorTexture(const std::string& url);
// Reads a file:/// address: the path is everything after "file://" up to the
// query. A query ("banner.png?2", as versioned feed images carry) names no part
// of the file, just as a server ignores it for a static file.
void ReadLocal(const std::string& url, std::string& body, std::string& error);

}  // namespace engine::http_common
