// libFuzzer program for the decoder of downloaded images: any bytes either decode
// to a well-formed image within the limits or are refused with one line.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/platform/image_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::DecodedImage image;
    std::string error;
    const bool ok = engine::DecodeImage(std::span<const uint8_t>(data, size), image, error);
    // A broken promise of the interface is a finding too: abort so the fuzzer keeps the input.
    if (ok) {
        const bool withinLimits = image.width > 0 && image.height > 0 && image.width <= engine::kMaxImageSide &&
                                  image.height <= engine::kMaxImageSide &&
                                  int64_t{image.width} * image.height <= engine::kMaxImagePixels;
        if (!withinLimits || image.rgba.size() != size_t(image.width) * image.height * 4 || !error.empty())
            std::abort();
    } else if (error.empty() || error.find('\n') != std::string::npos || !image.rgba.empty()) {
        std::abort();
    }
    return 0;
}
