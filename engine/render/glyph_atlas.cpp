/*
 * Turns strings into textured quads over one shared page of glyphs. Layout is the way in: it looks
 * for a finished block and, failing that, opens the face of that size, breaks the text into lines
 * and gets the glyphs from GlyphOf, which rasterises, places and uploads them on first use. Blocks
 * hold texture coordinates into the page, so blocks, glyph records and shelves are emptied
 * together. A glyph without room sets full_, and the next Layout with text to lay out empties the
 * page first.
 */
#include "engine/render/glyph_atlas.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/platform/log.h"

namespace engine::render {

namespace {

constexpr int kPageSize = 2048;
constexpr int kMaxPixelSize = 400;
constexpr size_t kMaxFaces = 48;    // sizes kept open; a resized window brings new ones
constexpr size_t kMaxBlocks = 1024;  // laid-out texts kept
const GlyphAtlas::Block kEmpty{};

// A directory lists its entries in no fixed order, so the paths are sorted to get the same font on
// every run. The error code makes a missing folder an empty list; an empty result means no font.
std::string FindFont(const std::string& assetsDir) {
    std::error_code ec;
    std::vector<std::string> own;
    if (!assetsDir.empty())
        for (const auto& e : std::filesystem::directory_iterator(assetsDir + "/fonts", ec))
            if (e.path().extension() == ".ttf") own.push_back(e.path().string());
    std::sort(own.begin(), own.end());
    if (!own.empty()) return own.front();
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
        if (std::filesystem::exists(path, ec)) return path;
    return {};
}

// The next code point of UTF-8 `s` from `i` (advanced past it); U+FFFD for a broken sequence.
uint32_t NextCodepoint(const std::string& s, size_t& i) {
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the lead byte's payload bits: for 0xC3 0xA9 one byte follows, 0xC3 & 0x1F gives 3, and
    // (3 << 6) | 0x29 gives U+00E9.
    uint32_t cp = c & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The offending byte is not consumed, so the next call starts on it and a good character
        // after a cut sequence survives.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

}  // namespace

GlyphAtlas::GlyphAtlas(gpu::Device& device, std::string assetsDir)
    : device_(device), fontPath_(FindFont(assetsDir)) {
    if (fontPath_.empty()) {
        LogWarning("renderer: no font found; texts are not drawn");
    }
    gpu::ImageDesc d;
    d.width = d.height = kPageSize;
    std::vector<uint8_t> clear(static_cast<size_t>(kPageSize) * kPageSize * 4, 0);
    d.data = clear.data();
    page_ = device_.MakeImage(d);
}

GlyphAtlas::~GlyphAtlas() { device_.Destroy(page_); }

// Resets the records, not the texels: later glyphs are uploaded over the old ones. Fonts stay
// open, but blocks handed out by Layout are gone.
void GlyphAtlas::Clear() {
    for (auto& [size, face] : faces_) face.glyphs.clear();
    blocks_.clear();
    shelfX_ = shelfY_ = shelfH_ = 0;
    full_ = false;
}

GlyphAtlas::Face* GlyphAtlas::FaceOf(int pixelSize) {
    // A size whose font failed keeps its entry without a font, so the file is not tried and warned
    // about at every text.
    if (auto it = faces_.find(pixelSize); it != faces_.end()) return it->second.font ? &it->second : nullptr;
    // Dropping the faces loses the records of where their glyphs lie, so the blocks and shelves
    // must go too.
    if (faces_.size() >= kMaxFaces) {
        faces_.clear();
        Clear();
    }
    Face& f = faces_[pixelSize];
    if (fontPath_.empty()) return nullptr;
    std::string error;
    f.font = OpenFontFace(fontPath_, pixelSize, error);
    if (!f.font) {
        LogWarning("renderer: " + error + "; texts are not drawn");
        return nullptr;
    }
    f.lineSkip = f.font->lineSkip();
    f.height = f.font->height();
    return &f;
}

// Fills the page in shelves, left to right and then down, with a texel left free after each glyph.
// After a 20 by 30 glyph at 0,0 the next goes to x 21, and a new shelf starts at y 31, below the
// tallest glyph so far.
bool GlyphAtlas::Place(int w, int h, int& x, int& y) {
    if (w + 2 > kPageSize || h + 2 > kPageSize) return false;
    if (shelfX_ + w + 1 > kPageSize) {
        shelfX_ = 0;
        shelfY_ += shelfH_ + 1;
        shelfH_ = 0;
    }
    if (shelfY_ + h + 1 > kPageSize) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

const GlyphAtlas::Glyph& GlyphAtlas::GlyphOf(Face& face, uint32_t cp) {
    if (auto it = face.glyphs.find(cp); it != face.glyphs.end()) return it->second;
    // The entry is made before anything can fail, so a character without metrics or pixels is
    // remembered as not drawn and not asked for again.
    Glyph& g = face.glyphs[cp];
    FontFace::Metrics m;
    if (!face.font->GlyphMetrics(cp, m)) return g;
    g.advance = m.advance;
    if (cp == ' ' || m.maxX <= m.minX) return g;
    FontFace::Bitmap bitmap;
    const bool rendered = face.font->Render(cp, bitmap);
    ++renders_;
    if (!rendered) return g;
    int x = 0, y = 0;
    // The record is taken out again so that the glyph is tried anew on an emptied page; the caller
    // gets a blank without advance.
    if (!Place(bitmap.width, bitmap.height, x, y)) {
        full_ = true;
        face.glyphs.erase(cp);
        static const Glyph kNone{};
        return kNone;
    }
    device_.UpdateImage(page_, x, y, bitmap.width, bitmap.height, bitmap.rgba.data());
    g.drawn = true;
    // The bitmap starts at the pen, or left of it for a glyph that reaches back.
    g.offsetX = std::min(0, m.minX);
    g.width = bitmap.width;
    g.height = bitmap.height;
    g.u0 = static_cast<float>(x) / kPageSize;
    g.v0 = static_cast<float>(y) / kPageSize;
    g.u1 = static_cast<float>(x + bitmap.width) / kPageSize;
    g.v1 = static_cast<float>(y + bitmap.height) / kPageSize;
    return g;
}

// Needs at least 768 blocks, or the unsigned subtraction would wrap. Layout calls it at 1024, so
// the 256 least recently used go and the next new texts find room without another pass.
// nth_element parts them from the rest without a full sort.
void GlyphAtlas::Evict() {
    std::vector<std::pair<uint64_t, const std::string*>> ages;
    ages.reserve(blocks_.size());
    for (const auto& [key, c] : blocks_) ages.emplace_back(c.lastUsed, &key);
    const size_t drop = blocks_.size() - kMaxBlocks * 3 / 4;
    std::nth_element(ages.begin(), ages.begin() + static_cast<long>(drop), ages.end());
    std::vector<std::string> keys;
    for (size_t i = 0; i < drop; ++i) keys.push_back(*ages[i].second);
    for (const auto& k : keys) blocks_.erase(k);
}

const GlyphAtlas::Block& GlyphAtlas::Layout(const std::string& text, int pixelSize, int wrapWidth, int align) {
    if (text.empty() || pixelSize <= 0) return kEmpty;
    if (full_) Clear();
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    wrapWidth = std::max(wrapWidth, 0);
    // The settings come first and hold no comma, so commas in the text cannot blur the key:
    // "24,300,1,Hi" is Hi at size 24, wrapped at 300 and centred.
    key_.clear();
    key_ += std::to_string(pixelSize);
    key_ += ',';
    key_ += std::to_string(wrapWidth);
    key_ += ',';
    key_ += static_cast<char>('0' + align);
    key_ += ',';
    key_ += text;
    if (auto it = blocks_.find(key_); it != blocks_.end()) {
        it->second.lastUsed = frame_;
        return it->second.block;
    }
    Face* face = FaceOf(pixelSize);
    if (!face) return kEmpty;
    if (blocks_.size() >= kMaxBlocks) Evict();

    // Words and the line breaks between them: each line a list of code points.
    std::vector<std::vector<uint32_t>> lines(1);
    std::vector<uint32_t> cps;
    for (size_t i = 0; i < text.size();) cps.push_back(NextCodepoint(text, i));
    auto width = [&](const std::vector<uint32_t>& line) {
        int w = 0;
        for (size_t k = 0; k < line.size(); ++k) {
            w += GlyphOf(*face, line[k]).advance;
            if (k > 0) w += face->font->Kerning(line[k - 1], line[k]);
        }
        return w;
    };
    for (size_t i = 0; i < cps.size();) {
        if (cps[i] == '\n') {
            lines.emplace_back();
            ++i;
            continue;
        }
        // The next word with the spaces before it.
        size_t j = i;
        while (j < cps.size() && cps[j] == ' ') ++j;
        while (j < cps.size() && cps[j] != ' ' && cps[j] != '\n') ++j;
        std::vector<uint32_t> candidate = lines.back();
        candidate.insert(candidate.end(), cps.begin() + static_cast<long>(i), cps.begin() + static_cast<long>(j));
        // Words are not split: one wider than the wrap width gets a line of its own. At a wrap
        // width of 100, a line of 70 that would grow to 110 stays at 70 and the word opens the
        // next line.
        if (wrapWidth > 0 && !lines.back().empty() && width(candidate) > wrapWidth) {
            lines.emplace_back();
            size_t start = i;
            while (start < j && cps[start] == ' ') ++start;  // a wrapped line starts at its word
            lines.back().assign(cps.begin() + static_cast<long>(start), cps.begin() + static_cast<long>(j));
        } else {
            lines.back() = std::move(candidate);
        }
        i = j;
    }
    Cached& c = blocks_[key_];
    c.lastUsed = frame_;
    Block& b = c.block;
    std::vector<int> widths;
    for (auto& line : lines) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        widths.push_back(width(line));
        b.width = std::max(b.width, widths.back());
    }
    b.height = static_cast<int>(lines.size() - 1) * face->lineSkip + face->height;
    for (size_t l = 0; l < lines.size(); ++l) {
        // In a block 100 wide, a line of 60 starts at 20 when centred and at 40 when aligned
        // right.
        int pen = align == 1 ? (b.width - widths[l]) / 2 : align == 2 ? b.width - widths[l] : 0;
        const float top = static_cast<float>(static_cast<int>(l) * face->lineSkip);
        for (size_t k = 0; k < lines[l].size(); ++k) {
            if (k > 0) pen += face->font->Kerning(lines[l][k - 1], lines[l][k]);
            const Glyph& g = GlyphOf(*face, lines[l][k]);
            if (g.drawn) {
                const float x0 = static_cast<float>(pen + g.offsetX);
                b.quads.push_back({x0, top, x0 + static_cast<float>(g.width), top + static_cast<float>(g.height), g.u0,
                                   g.v0, g.u1, g.v1});
            }
            pen += g.advance;
        }
    }
    if (full_) {
        // Some glyph found no room: lay it out again once the page has been cleared.
        blocks_.erase(key_);
        return kEmpty;
    }
    return b;
}

}  // namespace engine::render
