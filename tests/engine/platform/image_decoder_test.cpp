// The decoder of images from outside the game: the hostile files that broke the
// earlier decoder, every PngSuite file (valid ones to the same pixels as before,
// corrupt ones refused), the size limits read from the header before any pixel,
// damaged PNGs and JPEGs made here from good ones, and what the pixels become.
#include "engine/platform/image_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <jpeglib.h>  // after <cstdio> and <cstddef>: it uses FILE and size_t without including them
#include <png.h>

#include "tests/engine/platform/temp_dir.h"

namespace image_decoder_test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using engine::testing::ReadFile;

// Checks the decoder from both ends: bytes go in through Decode, and its verdict, error text and
// pixels come back in one Result. Inputs are either read from disk under kData or built in memory,
// by libpng, by libjpeg or byte by byte for a bare PNG header. Damaged inputs are edited copies of
// those good encodings, cut, patched or stripped of segments by small helpers that rely on the
// layout of the format. Refusals mostly go through ExpectRefused, which also demands that the
// outputs were cleared, while successes are compared with a stored digest, the source pixels or
// the source gradient. The tests share no mutable state, so they can run in any order.
const std::string kData = std::string(CRADLE_SOURCE_DIR) + "/tests/data";

// Each char is converted to uint8_t modulo 256, so bytes from 0x80 up keep their bit pattern even
// where char is signed.
Bytes BytesOf(const std::string& s) { return {s.begin(), s.end()}; }
Bytes ReadBytes(const std::string& path) { return BytesOf(ReadFile(path)); }

struct Result {
    bool ok = false;
    engine::DecodedImage image;
    std::string error;
};

// Starts from a non-empty error and a width of 99 so that a refusal which leaves its outputs
// untouched is caught: ExpectRefused wants the width back at 0 and the real reason in place of the
// stale text.
Result Decode(const Bytes& bytes) {
    Result r;
    r.error = "(stale text)";
    r.image.width = 99;
    r.ok = engine::DecodeImage(bytes, r.image, r.error);
    return r;
}

// A refusal is one line, and leaves nothing behind.
void ExpectRefused(const Result& r, const std::string& why) {
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(why), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    EXPECT_EQ(r.image.width, 0);
    EXPECT_EQ(r.image.height, 0);
    EXPECT_TRUE(r.image.rgba.empty());
}

// The stored digests depend on both constants and on the order of xor before multiply, so a change
// to any of them means regenerating pngsuite-pixels.txt. The product wraps modulo 2^64, which is
// well defined for unsigned integers.
uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

// --- Fixtures made here ------------------------------------------------------------

uint32_t Crc32(const uint8_t* data, size_t n) {
    // PNG's checksum starts from all ones and is inverted at the end; without both steps libpng
    // would reject the chunks made here for their CRC rather than for their size.
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        // Works a bit at a time from the lowest bit, which is why the polynomial appears in its
        // bit-reversed form and the register shifts right.
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xffffffffu;
}

// Most significant byte first, as PNG stores its integers: 4097 becomes 00 00 10 01.
void PutBe32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Writes length, type, data and checksum. The type must have at least four characters, since
// exactly four are copied. An IHDR with its 13 data bytes comes to 4 + 4 + 13 + 4 = 25 bytes.
void PutChunk(Bytes& out, const char* type, const Bytes& data) {
    PutBe32(out, static_cast<uint32_t>(data.size()));
    // Taken after the length is written, because the checksum covers the type and the data but not
    // the length.
    const size_t from = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBe32(out, Crc32(out.data() + from, out.size() - from));
}

// A PNG that stops after its header: signature and an IHDR of an 8-bit RGBA image.
Bytes PngHeaderOnly(uint32_t width, uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    PutBe32(ihdr, width);
    PutBe32(ihdr, height);
    // Bit depth 8 and colour type 6, then the compression, filter and interlace methods, all 0.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    PutChunk(png, "IHDR", ihdr);
    return png;
}

// Uses libpng's simplified API in two passes, one to learn the size and one to write. The pixels
// must hold width * height * 4 bytes; a row stride of 0 tells libpng that the rows are packed
// without gaps.
Bytes EncodePng(int width, int height, const Bytes& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // A macro that takes the addresses of image and size itself, hence no & here, unlike the
    // function call below.
    EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr));
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr));
    out.resize(size);
    return out;
}

// Encodes a JPEG whose sample of component k at (x, y) is sample(x, y, k), in the
// given scans when there are any.
Bytes CompressJpeg(int width, int height, J_COLOR_SPACE space, int components, bool progressive, int quality,
                   const std::function<uint8_t(int, int, int)>& sample, const std::vector<jpeg_scan_info>& scans = {}) {
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    // The standard handler ends the process on a fatal error, so a fixture libjpeg cannot encode
    // stops the whole test run instead of failing one test.
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    // A null buffer and zero size make libjpeg allocate the output itself with malloc; the caller
    // owns it afterwards, hence std::free below.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = components;
    c.in_color_space = space;
    // The defaults are derived from in_color_space, so that must be set first. The call also
    // resets the other settings, so quality, progression and scans have to follow it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    if (!scans.empty()) {
        // libjpeg keeps only the pointer, so the script must live until compression finishes. It
        // replaces any script set by jpeg_simple_progression.
        c.scan_info = scans.data();
        c.num_scans = static_cast<int>(scans.size());
    }
    jpeg_start_compress(&c, TRUE);
    Bytes row(static_cast<size_t>(width) * components);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < components; ++k)
                row[static_cast<size_t>(x) * components + k] = sample(x, static_cast<int>(c.next_scanline), k);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    // Finishing flushes the last bytes and stores the final buffer and size, so neither may be
    // read before this call.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

enum class JpegKind { Colour, Grey, Progressive };

// The smooth gradient of the JPEG fixtures, per component.
int Gradient(int x, int y, int k) { return x * 4 + y * 2 + k * 40; }

Bytes EncodeJpeg(int width, int height, JpegKind kind) {
    const bool grey = kind == JpegKind::Grey;
    // The cast wraps the gradient at 256: with y and k at 0, x = 64 gives 256 and so 0. Tests that
    // compare pixels therefore need images small enough to stay below that.
    return CompressJpeg(width, height, grey ? JCS_GRAYSCALE : JCS_RGB, grey ? 1 : 3, kind == JpegKind::Progressive, 95,
                        [](int x, int y, int k) { return static_cast<uint8_t>(Gradient(x, y, k)); });
}

// The segments of a JPEG before its first scan: marker byte, offset of the marker's
// 0xFF and the segment's whole size.
struct Segment {
    uint8_t marker;
    size_t at, size;
};
// Starts at 2 to skip the start-of-image marker, which has no length. The loop needs four readable
// bytes for marker and length, and ends early at anything that does not begin with 0xFF.
std::vector<Segment> HeaderSegments(const Bytes& jpeg) {
    std::vector<Segment> out;
    for (size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF;) {
        // The stored length is big-endian and counts its own two bytes but not the two of the
        // marker. A length of 16 gives a size of 18, so a segment at 2 is followed by one at 20.
        const size_t size = 2 + (size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
        out.push_back({jpeg[at + 1], at, size});
        // 0xDA starts a scan. Coded data follows its header, so stepping on by segment size would
        // no longer land on a marker.
        if (jpeg[at + 1] == 0xDA) break;
        at += size;
    }
    return out;
}

// Removes every matching segment up to the first scan. Those between later scans of a progressive
// file stay.
Bytes WithoutSegments(const Bytes& jpeg, uint8_t marker) {
    Bytes out = jpeg;
    const auto segments = HeaderSegments(jpeg);
    // Erasing from the back keeps the offsets of the segments still to be visited valid.
    for (auto s = segments.rbegin(); s != segments.rend(); ++s)
        if (s->marker == marker) out.erase(out.begin() + s->at, out.begin() + s->at + s->size);
    return out;
}

// The same JPEG claiming another size in its frame header.
Bytes WithJpegSize(const Bytes& jpeg, uint32_t width, uint32_t height) {
    Bytes out = jpeg;
    for (const auto& s : HeaderSegments(jpeg))
        if (s.marker == 0xC0 || s.marker == 0xC2) {
            // The frame header holds marker, length and a precision byte before the size, so the
            // height sits at offset 5 and the width after it. Both are 16 bits: 4097 is stored as
            // 10 01, and anything above 65535 would lose its high bits. The coded data is left as
            // it was.
            out[s.at + 5] = static_cast<uint8_t>(height >> 8);
            out[s.at + 6] = static_cast<uint8_t>(height);
            out[s.at + 7] = static_cast<uint8_t>(width >> 8);
            out[s.at + 8] = static_cast<uint8_t>(width);
        }
    return out;
}

// keep must not exceed the size of bytes, since nothing checks it here.
Bytes Cut(const Bytes& bytes, size_t keep) { return Bytes(bytes.begin(), bytes.begin() + keep); }

// --- The hostile files ---------------------------------------------------------------

TEST(ImageDecoder, EveryHostileImageIsRefusedWithItsReason) {
    const struct {
        const char* file;
        const char* why;
    } cases[] = {
        {"image-bmp-zero-size.bmp", "unsupported image format (BMP)"},
        {"image-gif-bomb.gif", "unsupported image format (GIF)"},
        {"image-jpeg-dc-overflow.jpg", "JPEG: Premature end of JPEG file"},
        {"image-jpeg-dht-overflow.jpg", "JPEG: Premature end of JPEG file"},
        {"image-jpeg-huge-slow.jpg", "JPEG: Corrupt JPEG data"},
        {"image-jpeg-undefined-huffman.jpg", "JPEG: Premature end of JPEG file"},
    };
    size_t seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes bytes = ReadBytes(kData + "/hostile-images/" + c.file);
        ASSERT_FALSE(bytes.empty());
        ExpectRefused(Decode(bytes), c.why);
        ++seen;
    }
    // A file added to the folder gets a row here.
    EXPECT_EQ(seen, static_cast<size_t>(std::distance(fs::directory_iterator(kData + "/hostile-images"),
                                                      fs::directory_iterator())));
}

// --- PngSuite ------------------------------------------------------------------------

// Each valid file decodes to the RGBA pixels the earlier decoder gave (their
// digests are kept in pngsuite-pixels.txt); each corrupt one (x*) is refused.
TEST(ImageDecoder, PngSuiteDecodesToTheSamePixelsAsBeforeAndCorruptFilesAreRefused) {
    std::map<std::string, std::string> expected;  // name -> "W H digest"
    std::istringstream digests(ReadFile(kData + "/pngsuite-pixels.txt"));
    for (std::string line; std::getline(digests, line);) {
        if (line.empty() || line[0] == '#') continue;
        // The name ends at the first space, and the rest of the line must match the text built
        // with snprintf below character for character.
        const auto space = line.find(' ');
        expected[line.substr(0, space)] = line.substr(space + 1);
    }
    // Guards against a truncated or empty list, as does the count of corrupt files at the end
    // against a folder without them.
    ASSERT_GT(expected.size(), 150u);
    int corrupt = 0;
    for (const auto& entry : fs::directory_iterator(kData + "/pngsuite")) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(name);
        const Result r = Decode(ReadBytes(entry.path().string()));
        if (name[0] == 'x') {
            ++corrupt;
            EXPECT_FALSE(r.ok);
            EXPECT_FALSE(r.error.empty());
            EXPECT_TRUE(r.image.rgba.empty());
            continue;
        }
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.image.rgba.size(), static_cast<size_t>(r.image.width) * r.image.height * 4);
        char got[64];
        std::snprintf(got, sizeof got, "%d %d %016llx", r.image.width, r.image.height,
                      static_cast<unsigned long long>(Fnv1a(r.image.rgba)));
        // A file missing from the list gets an empty entry from operator[] and so fails here.
        // Erasing each name afterwards leaves only digests whose file was never seen.
        EXPECT_EQ(got, expected[name]);
        expected.erase(name);
    }
    EXPECT_TRUE(expected.empty()) << expected.size() << " files of the digest list are missing";
    EXPECT_GT(corrupt, 10);
}

// --- Size limits ---------------------------------------------------------------------

// Each of these files is only a header: a refusal that names the size shows the
// decoder stopped there, before any pixel.
TEST(ImageDecoder, SizesOutsideTheLimitsAreRefusedFromTheHeader) {
    const Bytes jpeg = EncodeJpeg(16, 16, JpegKind::Colour);
    // 4096 x 3907 is 16003072 pixels, just over the limit, while 3906 rows would give 15998976.
    // The JPEG rows that match only the prefix have a side of zero or one above libjpeg's own
    // maximum of 65500.
    const struct {
        const char* name;
        Bytes bytes;
        const char* why;
    } cases[] = {
        {"PNG 0 wide", PngHeaderOnly(0, 10), "0 x 10 has no pixels"},
        {"PNG 0 high", PngHeaderOnly(10, 0), "10 x 0 has no pixels"},
        {"PNG 4097 wide", PngHeaderOnly(4097, 1), "4097 x 1 is beyond 4096 pixels a side"},
        {"PNG 4097 high", PngHeaderOnly(1, 4097), "1 x 4097 is beyond 4096 pixels a side"},
        {"PNG 2^32 - 1 wide", PngHeaderOnly(0xffffffffu, 1), "4294967295 x 1 is beyond 4096 pixels a side"},
        {"PNG 4096 x 3907", PngHeaderOnly(4096, 3907), "4096 x 3907 is more than 16000000 pixels"},
        {"PNG 4096 x 4096", PngHeaderOnly(4096, 4096), "4096 x 4096 is more than 16000000 pixels"},
        {"JPEG 0 wide", WithJpegSize(jpeg, 0, 16), "JPEG:"},
        {"JPEG 0 high", WithJpegSize(jpeg, 16, 0), "JPEG:"},
        {"JPEG 4097 wide", WithJpegSize(jpeg, 4097, 16), "4097 x 16 is beyond 4096 pixels a side"},
        {"JPEG 16 x 4097", WithJpegSize(jpeg, 16, 4097), "16 x 4097 is beyond 4096 pixels a side"},
        {"JPEG 65519 x 2800", WithJpegSize(jpeg, 65519, 2800), "JPEG:"},
        {"JPEG 4096 x 3907", WithJpegSize(jpeg, 4096, 3907), "4096 x 3907 is more than 16000000 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(Decode(c.bytes), c.why);
    }
}

TEST(ImageDecoder, ImagesAtTheSideLimitDecode) {
    const struct {
        int width, height;
    } sizes[] = {{4096, 1}, {1, 4096}, {1, 1}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        // Only the size is checked afterwards, so flat pixels will do, and it does not matter that
        // the JPEG gradient wraps on sides this long.
        const Bytes rgba(static_cast<size_t>(s.width) * s.height * 4, 0x7f);
        for (const Bytes& bytes : {EncodePng(s.width, s.height, rgba), EncodeJpeg(s.width, s.height, JpegKind::Colour)}) {
            const Result r = Decode(bytes);
            ASSERT_TRUE(r.ok) << r.error;
            EXPECT_EQ(r.image.width, s.width);
            EXPECT_EQ(r.image.height, s.height);
        }
    }
}

// --- Damaged data --------------------------------------------------------------------

TEST(ImageDecoder, DamagedPngsAreRefused) {
    Bytes rgba(24 * 16 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7);
    const Bytes png = EncodePng(24, 16, rgba);
    // Shows that the undamaged file decodes, so the refusals below come from the damage.
    ASSERT_TRUE(Decode(png).ok);
    Bytes flipped = png;
    // The end chunk takes the last 12 bytes and the checksum of IDAT the 4 before it, so this is
    // the fourth byte from the end of the IDAT data.
    flipped[png.size() - 20] ^= 0x10;  // inside the image data
    Bytes badTrailer = png;
    badTrailer.back() ^= 0x01;  // the end chunk's checksum
    Bytes chunkTooLong = png;
    chunkTooLong[8] = 0x7f;  // IHDR length near 2 GB

    // The end chunk has no data, only length, type and checksum, 12 bytes in all. Cutting exactly
    // those leaves every pixel present, and the file must still be refused.
    const struct {
        const char* name;
        Bytes bytes;
        const char* why;
    } cases[] = {
        {"flipped bit in the pixel data", flipped, "PNG: IDAT:"},
        {"end chunk checksum", badTrailer, "PNG: IEND: CRC error"},
        {"cut in the pixels", Cut(png, png.size() / 2), "PNG: the data ends early"},
        {"cut before the end chunk", Cut(png, png.size() - 12), "PNG: the data ends early"},
        {"signature only", Cut(png, 8), "PNG: the data ends early"},
        {"chunk length beyond the file", chunkTooLong, "PNG:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(Decode(c.bytes), c.why);
    }
}

TEST(ImageDecoder, DamagedJpegsAreRefused) {
    const Bytes jpeg = EncodeJpeg(40, 24, JpegKind::Colour);
    const Bytes progressive = EncodeJpeg(40, 24, JpegKind::Progressive);
    ASSERT_TRUE(Decode(jpeg).ok);
    ASSERT_TRUE(Decode(progressive).ok);
    Bytes corruptCode = jpeg;
    corruptCode[jpeg.size() - 30] = 0xFF;  // a marker where coded data should be
    // In coded data a literal 0xFF is followed by a zero byte, so 0xFF with 0xC8 after it reads as
    // a marker.
    corruptCode[jpeg.size() - 29] = 0xC8;

    // Marker 0xC4 holds Huffman tables, 0xDB quantisation tables and 0xC0 the baseline frame
    // header. A cut at 3 keeps the start marker and one 0xFF, enough to be taken for a JPEG,
    // whereas two bytes count as an unsupported format.
    const struct {
        const char* name;
        Bytes bytes;
        const char* why;
    } cases[] = {
        {"no Huffman tables", WithoutSegments(jpeg, 0xC4), "never defined"},
        {"progressive without Huffman tables", WithoutSegments(progressive, 0xC4), "never defined"},
        {"no quantisation tables", WithoutSegments(jpeg, 0xDB), "JPEG: Quantization table 0x00 was not defined"},
        {"no frame header", WithoutSegments(jpeg, 0xC0), "JPEG:"},
        {"cut in the coded data", Cut(jpeg, jpeg.size() / 2), "JPEG: Premature end of JPEG file"},
        {"cut in a progressive file", Cut(progressive, progressive.size() * 2 / 3), "JPEG: Premature end"},
        {"cut before the end marker", Cut(jpeg, jpeg.size() - 2), "JPEG: Premature end of JPEG file"},
        {"cut in the header", Cut(jpeg, 40), "JPEG:"},
        {"start marker only", Cut(jpeg, 3), "JPEG:"},
        {"stray marker in the coded data", corruptCode, "JPEG:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(Decode(c.bytes), c.why);
    }
}

// A grey progressive JPEG of `count` scans: the DC scan, a first pass at half
// precision of each AC coefficient, then refinements of the first ones.
Bytes JpegOfScans(int count) {
    std::vector<jpeg_scan_info> scans;
    // The fields are the component count, the component indices, the first and last coefficient,
    // then the previous and the new lowest bit position. Here coefficient 0 is sent at full
    // precision.
    scans.push_back({1, {0}, 0, 0, 0, 0});
    // These 63 scans hold back the lowest bit, which brings the total to 64; a smaller count still
    // gives 64.
    for (int k = 1; k <= 63; ++k) scans.push_back({1, {0}, k, k, 0, 1});
    // Each scan sends the missing bit of one coefficient: 100 scans refine coefficients 1 to 36. A
    // coefficient can be refined only once, so count must not exceed 64 + 63 = 127.
    for (int k = 1; static_cast<int>(scans.size()) < count; ++k) scans.push_back({1, {0}, k, k, 1, 0});
    // The progressive flag stays false because libjpeg recognises a progressive file from the
    // script itself.
    return CompressJpeg(16, 16, JCS_GRAYSCALE, 1, false, 90,
                        [](int x, int y, int) { return static_cast<uint8_t>(Gradient(x, y, 0)); }, scans);
}

// Tests both sides of the limit, so that a change of one in either direction fails.
TEST(ImageDecoder, AJpegOfMoreThanAHundredScansIsRefused) {
    const Result hundred = Decode(JpegOfScans(100));
    EXPECT_TRUE(hundred.ok) << hundred.error;
    ExpectRefused(Decode(JpegOfScans(101)), "JPEG: more than 100 scans");
}

TEST(ImageDecoder, AnythingButPngAndJpegIsAnUnsupportedFormat) {
    // A string made from a plain literal stops at its first zero byte, so the GIF row holds seven
    // bytes and the BMP row three. The WebP row passes its length of 16 to keep its zeros.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "<html>surprise</html>"},
        {"GIF", "GIF89a\x01\x00\x01\x00"},
        {"BMP", "BM\x3a\x00\x00\x00"},
        {"WebP", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16)},
        {"two bytes of a JPEG", "\xFF\xD8"},
        {"seven bytes of a PNG signature", "\x89PNG\r\n\x1a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(Decode(BytesOf(c.bytes)), "unsupported image format");
    }
}

// --- Pixels --------------------------------------------------------------------------

TEST(ImageDecoder, PngPixelsArriveExactlyAndRowsRunTopDown) {
    Bytes rgba(5 * 3 * 4);
    // 13 is odd, so the 60 bytes are all different, alpha included. Swapped channels, flipped rows
    // or colours multiplied by alpha would all show up in the comparison.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 13 + 1);
    const Result r = Decode(EncodePng(5, 3, rgba));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.image.width, 5);
    EXPECT_EQ(r.image.height, 3);
    EXPECT_EQ(r.image.rgba, rgba);
}

TEST(ImageDecoder, JpegsDecodeToOpaqueRgbaCloseToTheirSource) {
    for (const JpegKind kind : {JpegKind::Colour, JpegKind::Grey, JpegKind::Progressive}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const Result r = Decode(EncodeJpeg(32, 8, kind));
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.image.width, 32);
        ASSERT_EQ(r.image.height, 8);
        // At this size the gradient peaks at 31 * 4 + 7 * 2 + 2 * 40 = 218, so it never wraps and
        // can be compared with the decoded bytes directly.
        ASSERT_EQ(r.image.rgba.size(), 32u * 8 * 4);
        int worst = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x) {
                const uint8_t* p = &r.image.rgba[(static_cast<size_t>(y) * 32 + x) * 4];
                EXPECT_EQ(p[3], 255);
                for (int k = 0; k < 3; ++k) {
                    // A grey file has one component, which must come back in all three colour
                    // channels, so each is compared with component 0.
                    const int source = Gradient(x, y, kind == JpegKind::Grey ? 0 : k);
                    worst = std::max(worst, std::abs(p[k] - source));
                }
            }
        // JPEG is lossy, so the largest error over all pixels and channels is bounded rather than
        // required to be zero.
        EXPECT_LE(worst, 12);
    }
}

// Ink files store 255 for no ink; each colour comes out darkened by the black.
TEST(ImageDecoder, InkJpegsDecodeToRgba) {
    // Each colour is scaled by black / 255: with black at 128, 200 gives 200 * 128 / 255, about
    // 100, while black at 0 turns everything to 0.
    const struct {
        uint8_t ink[4];
        uint8_t rgb[3];
    } cases[] = {
        {{200, 100, 50, 255}, {200, 100, 50}},
        {{200, 100, 50, 128}, {100, 50, 25}},
        {{255, 255, 255, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.ink[3]));
        // One flat colour at quality 100 keeps compression loss tiny, so a single pixel near the
        // middle can stand for the image and a tolerance of 3 is enough.
        const Bytes jpeg = CompressJpeg(16, 16, JCS_CMYK, 4, false, 100, [&](int, int, int k) { return c.ink[k]; });
        const Result r = Decode(jpeg);
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.image.rgba.size(), 16u * 16 * 4);
        const uint8_t* centre = &r.image.rgba[(8 * 16 + 8) * 4];
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[k], c.rgb[k], 3) << k;
        EXPECT_EQ(centre[3], 255);
    }
}

}  // namespace image_decoder_test
