#include "engine/platform/image_decoder.h"

// Both libraries report errors by calling a handler that must not return; ours
// jump back with longjmp to the decoding function. Jumping over a C++ object
// with a destructor is undefined, so the functions that call setjmp own none:
// their state lives in plain structs owned by the caller, and every message is a
// fixed char buffer.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>  // after <cstdio> and <cstddef>: it uses FILE and size_t without including them
#include <png.h>

namespace engine {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr size_t kMessageSize = JMSG_LENGTH_MAX + 64;

bool StartsWith(std::span<const uint8_t> bytes, const void* prefix, size_t n) {
    return bytes.size() >= n && std::memcmp(bytes.data(), prefix, n) == 0;
}

// Names what the bytes look like, for the refusal of anything that is not PNG or JPEG.
const char* OtherFormatName(std::span<const uint8_t> bytes) {
    if (StartsWith(bytes, "GIF8", 4)) return "GIF";
    if (StartsWith(bytes, "BM", 2)) return "BMP";
    if (StartsWith(bytes, "RIFF", 4) && bytes.size() >= 12 && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0)
        return "WebP";
    if (StartsWith(bytes, "\x89PNG", 4)) return "damaged PNG signature";
    return nullptr;
}

// Writes the refusal for a size outside the limits into `message`, or returns false.
bool SizeRefused(uint64_t width, uint64_t height, char* message) {
    if (width == 0 || height == 0) {
        std::snprintf(message, kMessageSize, "image size %llu x %llu has no pixels",
                      static_cast<unsigned long long>(width), static_cast<unsigned long long>(height));
        return true;
    }
    if (width > kMaxImageSide || height > kMaxImageSide) {
        std::snprintf(message, kMessageSize, "image size %llu x %llu is beyond %d pixels a side",
                      static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
                      kMaxImageSide);
        return true;
    }
    if (width * height > static_cast<uint64_t>(kMaxImagePixels)) {
        std::snprintf(message, kMessageSize, "image size %llu x %llu is more than %lld pixels",
                      static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
                      static_cast<long long>(kMaxImagePixels));
        return true;
    }
    return false;
}

// --- PNG ---------------------------------------------------------------------------

// Chunks that nothing here uses. Skipped unread (their checksums still checked), so
// their text, profiles and compressed payloads never take memory.
constexpr png_byte kIgnoredPngChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                         "sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
constexpr int kIgnoredPngChunkCount = 17;
static_assert(sizeof kIgnoredPngChunks == 5 * kIgnoredPngChunkCount, "four letters and a NUL each");
// Unknown chunks kept at most, and the largest allocation for any one chunk.
constexpr png_uint_32 kPngChunkCacheMax = 64;
constexpr png_alloc_size_t kPngChunkMallocMax = png_alloc_size_t{1} << 20;

struct PngDecode {
    std::span<const uint8_t> bytes;
    size_t at = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    char message[kMessageSize] = {};
};

void PngReadBytes(png_structp png, png_bytep into, size_t n) {
    auto* d = static_cast<PngDecode*>(png_get_io_ptr(png));
    if (n > d->bytes.size() - d->at) png_error(png, "the data ends early");
    std::memcpy(into, d->bytes.data() + d->at, n);
    d->at += n;
}

[[noreturn]] void PngFail(png_structp png, png_const_charp message) {
    auto* d = static_cast<PngDecode*>(png_get_error_ptr(png));
    std::snprintf(d->message, sizeof d->message, "PNG: %s", message);
    png_longjmp(png, 1);
}

// Warnings are about chunks libpng has already skipped; the image stands without them.
void PngWarn(png_structp, png_const_charp) {}

// The size in the header chunk, which must come first: read before libpng runs,
// so that no chunk after it is read for an image that will be refused. A file too
// short or malformed for this is left for libpng to report.
bool PngSizeRefused(std::span<const uint8_t> b, char* message) {
    if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return false;
    auto be32 = [&](size_t at) {
        return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
    };
    return SizeRefused(be32(16), be32(20), message);
}

bool DecodePngInto(PngDecode& d, DecodedImage& out) {
    if (PngSizeRefused(d.bytes, d.message)) return false;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, PngFail, PngWarn);
    if (d.png) d.info = png_create_info_struct(d.png);
    if (!d.png || !d.info) {
        png_destroy_read_struct(&d.png, &d.info, nullptr);
        std::snprintf(d.message, sizeof d.message, "PNG: the decoder could not be started");
        return false;
    }
    if (setjmp(png_jmpbuf(d.png))) {
        png_destroy_read_struct(&d.png, &d.info, nullptr);
        return false;
    }
    png_set_user_limits(d.png, kMaxImageSide, kMaxImageSide);  // the same limit, also held by libpng
    png_set_chunk_cache_max(d.png, kPngChunkCacheMax);
    png_set_chunk_malloc_max(d.png, kPngChunkMallocMax);
    png_set_crc_action(d.png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);  // any damaged chunk refuses the image
    png_set_keep_unknown_chunks(d.png, PNG_HANDLE_CHUNK_NEVER, kIgnoredPngChunks, kIgnoredPngChunkCount);
    png_set_read_fn(d.png, &d, PngReadBytes);

    png_read_info(d.png, d.info);
    const png_uint_32 width = png_get_image_width(d.png, d.info);
    const png_uint_32 height = png_get_image_height(d.png, d.info);

    // Every colour type and depth becomes 8-bit RGBA: palettes and low depths
    // expand, the transparent colour becomes alpha, 16-bit samples keep their high
    // byte, grey spreads to RGB and an opaque alpha is added where there is none.
    png_set_expand(d.png);
    png_set_strip_16(d.png);
    png_set_gray_to_rgb(d.png);
    png_set_add_alpha(d.png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    const size_t stride = size_t{width} * 4;
    if (png_get_rowbytes(d.png, d.info) != stride) png_error(d.png, "unexpected row layout after conversion");

    out.rgba.resize(stride * height);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(d.png, out.rgba.data() + stride * y, nullptr);
    png_read_end(d.png, nullptr);  // the chunks after the pixels, up to the end marker, are checked too
    png_destroy_read_struct(&d.png, &d.info, nullptr);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    return true;
}

// --- JPEG --------------------------------------------------------------------------

// A progressive file may split its pixels over many scans; more than this is an
// attack on decoding time, not an image.
constexpr int kMaxJpegScans = 100;
// Working memory of the decoder (coefficient buffers of multi-scan files) at most:
// enough for the largest image the limits allow, in four components at 16 bits.
constexpr long kJpegWorkMemory = static_cast<long>(kMaxImagePixels) * 8 + (32L << 20);

struct JpegDecode {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    char message[kMessageSize] = {};
};

JpegDecode& DecodeOf(j_common_ptr cinfo) { return *static_cast<JpegDecode*>(cinfo->client_data); }

[[noreturn]] void JpegFail(j_common_ptr cinfo) {
    JpegDecode& d = DecodeOf(cinfo);
    char text[JMSG_LENGTH_MAX] = {};
    (*cinfo->err->format_message)(cinfo, text);
    std::snprintf(d.message, sizeof d.message, "JPEG: %s", text);
    std::longjmp(d.jump, 1);
}

// Warnings (level -1) are damaged data that the library would otherwise paper
// over: a cut-off file filled with grey, a corrupt Huffman code, stray bytes.
// Each one refuses the image. Trace messages (level 0 and above) are ignored.
void JpegMessage(j_common_ptr cinfo, int level) {
    if (level < 0) JpegFail(cinfo);
}

void JpegProgress(j_common_ptr cinfo) {
    auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number > kMaxJpegScans) {
        JpegDecode& d = DecodeOf(cinfo);
        std::snprintf(d.message, sizeof d.message, "JPEG: more than %d scans", kMaxJpegScans);
        std::longjmp(d.jump, 1);
    }
}

// The library fills a Huffman table that a scan uses but the file never defined
// with a standard one (as motion-picture frames expect) and decodes garbage
// pixels from it. A banner must carry its own tables: walk the markers and refuse
// a scan whose tables were not defined before it. Returns why, or nullptr. Damage
// of any other kind is left for the library to report.
const char* MissingJpegTable(std::span<const uint8_t> b) {
    const size_t n = b.size();
    auto be16 = [&](size_t at) { return size_t{b[at]} << 8 | b[at + 1]; };
    bool arithmetic = false, progressive = false;
    bool dcDefined[4] = {}, acDefined[4] = {};
    size_t at = 2;  // after the start-of-image marker
    while (at < n && b[at] == 0xFF) {
        while (at < n && b[at] == 0xFF) ++at;  // fill bytes
        if (at >= n) return nullptr;
        const uint8_t marker = b[at++];
        if (marker == 0xD9) return nullptr;                                     // end of image
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (at + 2 > n) return nullptr;
        const size_t length = be16(at);
        if (length < 2 || length > n - at) return nullptr;
        const uint8_t* seg = b.data() + at + 2;
        const size_t segLength = length - 2;
        if (marker == 0xC4) {  // Huffman tables, one or more
            for (size_t p = 0; p + 17 <= segLength;) {
                const int tableClass = seg[p] >> 4, id = seg[p] & 0x0F;
                size_t count = 0;
                for (int i = 1; i <= 16; ++i) count += seg[p + i];
                if (id < 4 && tableClass < 2) (tableClass ? acDefined : dcDefined)[id] = true;
                p += 17 + count;
            }
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC8 && marker != 0xCC) {  // start of frame
            arithmetic = marker >= 0xC9;
            progressive = marker == 0xC2 || marker == 0xCA;
        } else if (marker == 0xDA) {  // start of scan
            if (segLength < 1) return nullptr;
            const size_t components = seg[0];
            if (segLength < 1 + 2 * components + 3) return nullptr;
            const uint8_t ss = seg[1 + 2 * components], ah = seg[3 + 2 * components] >> 4;
            const bool needsDc = !progressive || (ss == 0 && ah == 0);
            const bool needsAc = !progressive || ss > 0;
            for (size_t c = 0; c < components && !arithmetic; ++c) {
                const int dc = seg[2 + 2 * c] >> 4, ac = seg[2 + 2 * c] & 0x0F;
                if (needsDc && (dc > 3 || !dcDefined[dc])) return "JPEG: a scan uses a DC Huffman table never defined";
                if (needsAc && (ac > 3 || !acDefined[ac])) return "JPEG: a scan uses an AC Huffman table never defined";
            }
            // Skip the coded data up to the next marker that is not a restart.
            at += length;
            while (at + 1 < n && !(b[at] == 0xFF && b[at + 1] != 0 && !(b[at + 1] >= 0xD0 && b[at + 1] <= 0xD7)))
                ++at;
            continue;
        }
        at += length;
    }
    return nullptr;
}

// Ink values as such files store them (255 is no ink): each colour is its ink value
// darkened by the black one, rounded as x * k / 255.
void InkToRgba(std::vector<uint8_t>& pixels) {
    for (size_t i = 0; i + 4 <= pixels.size(); i += 4) {
        const unsigned k = pixels[i + 3];
        for (size_t c = 0; c < 3; ++c) {
            const unsigned v = pixels[i + c] * k + 128;
            pixels[i + c] = static_cast<uint8_t>((v + (v >> 8)) >> 8);
        }
        pixels[i + 3] = 255;
    }
}

bool DecodeJpegInto(JpegDecode& d, std::span<const uint8_t> bytes, DecodedImage& out) {
    d.cinfo.client_data = &d;
    d.cinfo.err = jpeg_std_error(&d.errors);
    d.errors.error_exit = JpegFail;
    d.errors.emit_message = JpegMessage;
    if (setjmp(d.jump)) {
        jpeg_destroy_decompress(&d.cinfo);
        return false;
    }
    jpeg_create_decompress(&d.cinfo);
    d.cinfo.mem->max_memory_to_use = kJpegWorkMemory;
    d.progress.progress_monitor = JpegProgress;
    d.cinfo.progress = &d.progress;
    jpeg_mem_src(&d.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));

    jpeg_read_header(&d.cinfo, TRUE);
    if (SizeRefused(d.cinfo.image_width, d.cinfo.image_height, d.message)) {
        jpeg_destroy_decompress(&d.cinfo);
        return false;
    }
    if (const char* missing = MissingJpegTable(bytes)) {
        std::snprintf(d.message, sizeof d.message, "%s", missing);
        jpeg_destroy_decompress(&d.cinfo);
        return false;
    }
    // Print-ready files carry ink (CMYK, or YCCK that the library turns into CMYK);
    // they come out as four bytes a pixel too and are turned into RGBA below.
    const bool ink = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    d.cinfo.out_color_space = ink ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&d.cinfo);
    const size_t width = d.cinfo.output_width, height = d.cinfo.output_height;
    const size_t stride = width * 4;
    out.rgba.resize(stride * height);
    while (d.cinfo.output_scanline < height) {
        JSAMPROW row = out.rgba.data() + stride * d.cinfo.output_scanline;
        if (jpeg_read_scanlines(&d.cinfo, &row, 1) != 1) {
            std::snprintf(d.message, sizeof d.message, "JPEG: the rows end early");
            std::longjmp(d.jump, 1);
        }
    }
    jpeg_finish_decompress(&d.cinfo);
    jpeg_destroy_decompress(&d.cinfo);
    if (ink) InkToRgba(out.rgba);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    return true;
}

}  // namespace

bool DecodeImage(std::span<const uint8_t> bytes, DecodedImage& out, std::string& error) {
    out = DecodedImage{};
    error.clear();
    bool ok = false;
    if (StartsWith(bytes, kPngSignature, sizeof kPngSignature)) {
        auto d = std::make_unique<PngDecode>();
        d->bytes = bytes;
        ok = DecodePngInto(*d, out);
        if (!ok) error = d->message;
    } else if (StartsWith(bytes, "\xFF\xD8\xFF", 3)) {
        auto d = std::make_unique<JpegDecode>();
        ok = DecodeJpegInto(*d, bytes, out);
        if (!ok) error = d->message;
    } else {
        const char* name = OtherFormatName(bytes);
        error = std::string("unsupported image format") + (name ? std::string(" (") + name + ")" : "") +
                ": only PNG and JPEG are decoded";
    }
    if (!ok) out = DecodedImage{};
    return ok;
}

}  // namespace engine
