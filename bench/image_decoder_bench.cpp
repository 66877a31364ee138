// The banner decoder on the hostile images that once broke it, on files that only
// claim a huge size, and on real banners. Every heap allocation of the program is
// counted (malloc and friends are wrapped below, so libpng's and libjpeg's count
// too); each benchmark reports the peak heap of one decode as `peak_heap_bytes`.
// The goal: a refused image takes no more than a few hundred kilobytes, whatever it
// claims; a banner takes about its own pixels.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <utility>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>  // after <cstdio> and <cstddef>: it uses FILE and size_t without including them

#include "engine/platform/image_decoder.h"

// --- Heap counting -----------------------------------------------------------------

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

std::atomic<int64_t> liveBytes{0}, peakBytes{0}, allocations{0};

void Counted(void* p) {
    if (!p) return;
    const int64_t now = liveBytes += static_cast<int64_t>(malloc_usable_size(p));
    ++allocations;
    for (int64_t peak = peakBytes; now > peak && !peakBytes.compare_exchange_weak(peak, now);) {
    }
}

void Uncounted(void* p) {
    if (p) liveBytes -= static_cast<int64_t>(malloc_usable_size(p));
}

}  // namespace

extern "C" {
void* malloc(size_t n) {
    void* p = __libc_malloc(n);
    Counted(p);
    return p;
}
void* calloc(size_t n, size_t size) {
    void* p = __libc_calloc(n, size);
    Counted(p);
    return p;
}
void* realloc(void* old, size_t n) {
    Uncounted(old);
    void* p = __libc_realloc(old, n);
    Counted(p ? p : (n == 0 ? nullptr : old));
    return p;
}
void* memalign(size_t alignment, size_t n) {
    void* p = __libc_memalign(alignment, n);
    Counted(p);
    return p;
}
void* aligned_alloc(size_t alignment, size_t n) { return memalign(alignment, n); }
int posix_memalign(void** out, size_t alignment, size_t n) {
    *out = memalign(alignment, n);
    return *out ? 0 : 12;  // ENOMEM
}
void free(void* p) {
    Uncounted(p);
    __libc_free(p);
}
}

namespace {

// Peak heap bytes above the start, and allocations, of one call of `f`.
template <typename F>
std::pair<int64_t, int64_t> HeapOf(F&& f) {
    const int64_t start = liveBytes, allocationsAtStart = allocations;
    peakBytes = start;
    f();
    return {peakBytes - start, allocations - allocationsAtStart};
}

// --- Inputs ------------------------------------------------------------------------

using Bytes = std::vector<uint8_t>;

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void PutBe32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// A PNG signature and header chunk claiming `width` x `height`, then nothing.
Bytes PngClaiming(uint32_t width, uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    PutBe32(png, 13);
    png.insert(png.end(), {'I', 'H', 'D', 'R'});
    PutBe32(png, width);
    PutBe32(png, height);
    png.insert(png.end(), {8, 6, 0, 0, 0});
    PutBe32(png, 0);  // checksum: the size is refused before it is checked
    return png;
}

Bytes EncodeJpeg(int width, int height) {
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    Bytes row(static_cast<size_t>(width) * 3);
    while (c.next_scanline < c.image_height) {
        for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i + c.next_scanline * 3);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// A JPEG's frame header changed to claim another size.
Bytes JpegClaiming(Bytes jpeg, uint32_t width, uint32_t height) {
    for (size_t at = 2; at + 9 <= jpeg.size() && jpeg[at] == 0xFF;) {
        if (jpeg[at + 1] == 0xC0) {
            jpeg[at + 5] = static_cast<uint8_t>(height >> 8);
            jpeg[at + 6] = static_cast<uint8_t>(height);
            jpeg[at + 7] = static_cast<uint8_t>(width >> 8);
            jpeg[at + 8] = static_cast<uint8_t>(width);
            break;
        }
        at += 2 + (size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
    }
    return jpeg;
}

void BM_Decode(benchmark::State& state, Bytes bytes, bool expectDecoded) {
    engine::DecodedImage image;
    std::string error;
    const auto [peak, count] = HeapOf([&] {
        engine::DecodedImage once;
        engine::DecodeImage(bytes, once, error);
    });
    state.counters["peak_heap_bytes"] = static_cast<double>(peak);
    state.counters["allocations"] = static_cast<double>(count);
    for (auto _ : state) {
        const bool ok = engine::DecodeImage(bytes, image, error);
        if (ok != expectDecoded) {
            state.SkipWithError(("unexpected result: " + (ok ? std::string("decoded") : error)).c_str());
            break;
        }
        benchmark::DoNotOptimize(image.rgba.data());
    }
    state.counters["input_bytes"] = static_cast<double>(bytes.size());
}

const std::string kSource = CRADLE_SOURCE_DIR;

void RegisterAll() {
    for (const char* name : {"image-bmp-zero-size.bmp", "image-gif-bomb.gif", "image-jpeg-dc-overflow.jpg",
                             "image-jpeg-dht-overflow.jpg", "image-jpeg-huge-slow.jpg",
                             "image-jpeg-undefined-huffman.jpg"})
        benchmark::RegisterBenchmark((std::string("BM_Hostile/") + name).c_str(), BM_Decode,
                                     ReadBytes(kSource + "/tests/data/hostile-images/" + name), false);
    const Bytes smallJpeg = EncodeJpeg(16, 16);
    benchmark::RegisterBenchmark("BM_Claims/png_65535x65535", BM_Decode, PngClaiming(65535, 65535), false);
    benchmark::RegisterBenchmark("BM_Claims/png_4096x4096", BM_Decode, PngClaiming(4096, 4096), false);
    benchmark::RegisterBenchmark("BM_Claims/jpeg_65500x65500", BM_Decode, JpegClaiming(smallJpeg, 65500, 65500),
                                 false);
    benchmark::RegisterBenchmark("BM_Claims/jpeg_4096x4096", BM_Decode, JpegClaiming(smallJpeg, 4096, 4096), false);
    benchmark::RegisterBenchmark("BM_Banner/png_320x160", BM_Decode,
                                 ReadBytes(kSource + "/assets/crosspromo/banners/tiny_garden.png"), true);
    benchmark::RegisterBenchmark("BM_Banner/jpeg_1024x512", BM_Decode, EncodeJpeg(1024, 512), true);
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
