// Decodes image bytes from outside the game (downloaded banners, cached files)
// into RGBA8 pixels. PNG and JPEG only. The header is read first, and an image
// whose size is zero or beyond the limits below is refused before any pixel is
// decoded or any pixel memory is taken; damaged data (bad checksums, missing
// tables, cut-off files) is refused too. A refusal is a return value with one
// line naming why; nothing is logged here, the caller decides.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

inline constexpr int kMaxImageSide = 4096;                // pixels, width and height alike
inline constexpr int64_t kMaxImagePixels = 16'000'000;  // width x height

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // RGBA8, rows top-down, width * height * 4 bytes
};

// Decodes PNG or JPEG bytes; on refusal returns false, leaves `out` empty and sets
// `error` to one line naming why.
bool DecodeImage(std::span<const uint8_t> bytes, DecodedImage& out, std::string& error);

}  // namespace engine
