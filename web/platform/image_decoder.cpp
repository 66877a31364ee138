// Image decoding in the browser build: stb_image under the same rules as the
// desktop's decoder (PNG and JPEG only, the size read from the header and held
// to the same limits before any pixel is decoded, damaged data refused).
#include "engine/platform/image_decoder.h"

#include <algorithm>
#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
// stb_image refuses a wider or taller picture itself, besides the limits in SizeFault. The
// implementation is compiled by the include below, so this has to be defined before it.
#define STBI_MAX_DIMENSIONS 4096
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool StartsWith(std::span<const uint8_t> bytes, const void* prefix, size_t n) {
    return bytes.size() >= n && std::memcmp(bytes.data(), prefix, n) == 0;
}

// Returns an empty string for a size that may be decoded, otherwise the whole error text: 0 by 5
// gives "image size 0 x 5 has no pixels". The arguments are 64 bits wide so that two 32-bit sides
// from a PNG header can be multiplied without overflow.
std::string SizeFault(uint64_t width, uint64_t height) {
    const std::string size = "image size " + std::to_string(width) + " x " + std::to_string(height);
    if (width == 0 || height == 0) return size + " has no pixels";
    if (width > kMaxImageSide || height > kMaxImageSide)
        return size + " is beyond " + std::to_string(kMaxImageSide) + " pixels a side";
    if (width * height > static_cast<uint64_t>(kMaxImagePixels))
        return size + " is more than " + std::to_string(kMaxImagePixels) + " pixels";
    return {};
}

}  // namespace

// Both outputs are reset first, so a refused picture leaves an empty image and a reason, and a
// decoded one leaves no error text.
bool DecodeImage(std::span<const uint8_t> bytes, DecodedImage& out, std::string& error) {
    out = DecodedImage{};
    error.clear();
    const bool png = StartsWith(bytes, kPngSignature, sizeof kPngSignature);
    const bool jpeg = StartsWith(bytes, "\xFF\xD8\xFF", 3);
    if (!png && !jpeg) {
        error = "unsupported image format: only PNG and JPEG are decoded";
        return false;
    }
    const char* kind = png ? "PNG: " : "JPEG: ";
    // stb_image takes the length as an int. The cap at 2^30 keeps the cast from turning negative;
    // bytes past it are not seen by the decoder.
    const int n = static_cast<int>(std::min<size_t>(bytes.size(), size_t{1} << 30));
    // The header alone: the size is known before any pixel memory is taken.
    if (png && bytes.size() >= 24) {
        // PNG stores its numbers with the high byte first: 00 00 02 80 reads as 640. The width is
        // at byte 16 and the height at byte 20, hence the 24 bytes asked for above.
        const auto be32 = [&](size_t at) {
            return uint64_t{bytes[at]} << 24 | uint64_t{bytes[at + 1]} << 16 | uint64_t{bytes[at + 2]} << 8 | bytes[at + 3];
        };
        if (std::string fault = SizeFault(be32(16), be32(20)); !fault.empty()) {
            error = fault;
            return false;
        }
    }
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), n, &w, &h, &channels)) {
        error = std::string(kind) + (stbi_failure_reason() ? stbi_failure_reason() : "damaged data");
        return false;
    }
    // For a JPEG this is the first check of the size, and it must come before the load below,
    // which allocates the pixels.
    if (std::string fault = SizeFault(static_cast<uint64_t>(w), static_cast<uint64_t>(h)); !fault.empty()) {
        error = fault;
        return false;
    }
    // The final 4 asks for RGBA whatever the file holds; channels still reports the file's own
    // count.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), n, &w, &h, &channels, 4);
    if (!pixels) {
        error = std::string(kind) + (stbi_failure_reason() ? stbi_failure_reason() : "damaged data");
        return false;
    }
    out.width = w;
    out.height = h;
    // The pixels are copied, so stb_image's buffer can be freed at once. A 2 by 3 picture takes 24
    // bytes.
    out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return true;
}

}  // namespace engine
