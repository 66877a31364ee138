#include "crosspromo/image_cache.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/platform/http.h"
#include "engine/platform/log.h"
#include "engine/platform/platform.h"

namespace crosspromo {

namespace fs = std::filesystem;

namespace {

// Longest name and extension kept in a cache file name: with "_" and a stamp of at
// most 11 characters the name stays well under any file system's limit.
constexpr size_t kMaxNameLength = 96;
constexpr size_t kMaxExtLength = 16;

// The version stamp: a signed decimal 32-bit number, white space around it allowed;
// anything else is 0.
int ParseStamp(std::string_view text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return 0;
    }
    if (text.empty()) return 0;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

// Keeps letters, digits and "-_.+~"; every other byte (separators, control
// characters, quotes, bytes of non-ASCII text) becomes "_".
std::string SafeChars(std::string_view text, size_t maxLength) {
    std::string out;
    out.reserve(std::min(text.size(), maxLength));
    for (char c : text) {
        if (out.size() == maxLength) break;
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.' || c == '+' || c == '~';
        out.push_back(keep ? c : '_');
    }
    return out;
}

// No ".." anywhere and no leading dot, so a name is never a parent reference or a
// hidden file.
void BreakDots(std::string& name) {
    for (size_t i = 0; i + 1 < name.size(); ++i)
        if (name[i] == '.' && name[i + 1] == '.') name[i + 1] = '_';
    if (!name.empty() && name.front() == '.') name.front() = '_';
}

// The run's local clock as a file time, so that file ages follow a configured clock.
fs::file_time_type FileTimeOf(const engine::DateTime& t) {
    using namespace std::chrono;
    const auto sys = sys_seconds(seconds(t.seconds)) +
                     duration_cast<system_clock::duration>(duration<double>(t.fraction));
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
    // The WebAssembly toolchain's library has no from_sys; its file clock counts
    // from the same epoch as the system clock.
    return fs::file_time_type(duration_cast<fs::file_time_type::duration>(sys.time_since_epoch()));
#else
    return file_clock::from_sys(sys);
#endif
}

const char* SetName(BannerSet set) { return set == BannerSet::Main ? "Main" : "Backscreen"; }

}  // namespace

CacheName CacheName::Of(std::string_view url) {
    CacheName n;
    size_t start = 0;
    while (true) {
        const size_t q = url.find('?', start);
        n.urlParts.emplace_back(url.substr(start, q == std::string_view::npos ? std::string_view::npos : q - start));
        if (q == std::string_view::npos) break;
        start = q + 1;
    }
    n.base = n.urlParts[0];
    n.stamp = n.urlParts.size() > 1 ? ParseStamp(n.urlParts[1]) : 0;

    // The last path segment; a backslash counts as a separator too.
    std::string_view segment = n.base;
    const size_t slash = segment.find_last_of("/\\");
    if (slash != std::string_view::npos) segment.remove_prefix(slash + 1);
    const size_t dot = segment.rfind('.');
    std::string_view name = dot == std::string_view::npos ? segment : segment.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : segment.substr(dot);

    n.name = SafeChars(name, kMaxNameLength);
    n.ext = SafeChars(ext, kMaxExtLength);
    BreakDots(n.name);
    // The extension keeps its own leading dot; only a second one is broken.
    if (n.ext.size() > 1) {
        std::string rest = n.ext.substr(1);
        for (size_t i = 0; i < rest.size(); ++i)
            if (rest[i] == '.') rest[i] = '_';
        n.ext = "." + rest;
    }
    n.fileName = n.name + "_" + std::to_string(n.stamp) + n.ext;
    return n;
}

std::string ImageCache::Folder() {
    engine::Files* files = engine::files();
    if (!files || files->dataDir().empty()) return {};
    // Always absolute: a cache file is read back through "file:///" + its path, which
    // would name another file for a data directory given relative to the working one.
    std::error_code ec;
    fs::path dir = fs::absolute(files->dataDir(), ec);
    if (ec) dir = files->dataDir();
    return (dir.lexically_normal() / kFolder).string();
}

void ImageCache::Report(const std::string& message) const {
    if (report) report(message);
}

bool ImageCache::NeedToDownload(const std::string& url, int timeStamp) {
    const auto it = CachedURLs.find(url);
    if (it == CachedURLs.end()) {
        Report("We need to download " + url + " because we haven't cached it yet!");
        return true;
    }
    if (it->second == timeStamp) {
        Report("Don't need to re-download " + url +
               " because we have it stored in a list and the timestamp is up to date!");
        return false;
    }
    Report("We need to re-download " + url + " because it's out of date!");
    return true;
}

void ImageCache::SetCachedTexture(const std::string& url, int timeStamp, engine::TextureRef texture) {
    CachedTextures[url] = std::move(texture);
    CachedURLs[url] = timeStamp;
}

engine::Routine ImageCache::LoadBanner(std::string url, BannerSet set, BannerImage& out) {
    out = BannerImage{};
    const bool main = set == BannerSet::Main;
    const CacheName cacheName = CacheName::Of(url);
    const std::string& base = cacheName.base;
    const int IASTimeStamp = cacheName.stamp;

    if (!NeedToDownload(base, IASTimeStamp)) {
        out.texture = CachedTextures[base];
        co_return;
    }
    Report(std::string(main ? "Re-downloading (main) " : "Re-downloading (backscreen) ") + base);

    // Without a data directory there is no file cache: the image comes from the
    // network and nothing is written.
    const std::string folder = Folder();
    const std::string LocalName = folder.empty() ? std::string() : folder + "/" + cacheName.fileName;
    bool NeedToRewrite = false;
    std::error_code ec;
    const bool FileExists = !LocalName.empty() && fs::is_regular_file(LocalName, ec);

    const std::pair<const char*, const std::string*> fileMessages[] = {
        {"Filename: ", &cacheName.name},
        {"Filetype: ", &cacheName.ext},
        {"FullFilename: ", &cacheName.fileName},
        {"LocalName: ", &LocalName},
    };
    for (const auto& [label, value] : fileMessages) {
        if (main)
            Report(label + *value);
        else
            engine::Log(label + *value);
    }

    engine::HttpRequestRef request;
    if (FileExists && UseCaching) {
        request = engine::http().GetImage("file:///" + LocalName);
    } else {
        Report(std::string(main ? "Re-downloading (main) banner from URL: " : "Re-downloading banner from URL: ") +
               url);
        request = engine::http().GetImage(url);
        NeedToRewrite = true;
    }
    co_await *request;

    if (!request->ok()) {
        Report(std::string("IAS Image (") + SetName(set) + ") Error: " + request->error());
        if (!NeedToRewrite) {
            // The cache file is unreadable: it goes, and the position is processed
            // again, now from the network.
            fs::remove(LocalName, ec);
            if (ec) engine::LogWarning("IAS image cache: could not delete " + LocalName + ": " + ec.message());
            out.again = true;
            co_return;
        }
    }

    if (NeedToRewrite && request->ok() && !LocalName.empty()) {
        // Written beside the final name and renamed over it, so a cut-off write never
        // leaves a half file under a name that would be read later.
        const std::string partName = LocalName + ".part";
        bool written = false;
        fs::create_directories(folder, ec);
        {
            std::ofstream file(partName, std::ios::binary | std::ios::trunc);
            const std::string& body = request->text();
            written = file && file.write(body.data(), static_cast<std::streamsize>(body.size())) && file.flush();
        }
        if (written) {
            fs::rename(partName, LocalName, ec);
            written = !ec;
        }
        if (!written) {
            fs::remove(partName, ec);
            engine::LogError("IAS image cache: could not write " + LocalName);
            out.failed = true;
            co_return;
        }
        fs::last_write_time(LocalName, FileTimeOf(engine::clock().Now()), ec);
    } else if (!NeedToRewrite && FileExists) {
        fs::last_write_time(LocalName, FileTimeOf(engine::clock().Now()), ec);
        if (ec)
            Report(std::string("IAS Image (") + SetName(set) +
                   ") File IO Exception with set last write time: " + ec.message());
    }

    out.texture = request->texture();
    SetCachedTexture(base, IASTimeStamp, out.texture);
}

void ImageCache::CleanOldCacheData() {
    CacheCleanedThisSession = true;
    const std::string folder = Folder();
    if (folder.empty()) return;
    const fs::file_time_type limit =
        FileTimeOf(engine::clock().Now()) - std::chrono::seconds(kMaxAgeSeconds);
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;  // no cache folder yet: nothing to clean
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::directory_entry& entry = *it;
        std::error_code entryError;
        if (!entry.is_regular_file(entryError)) continue;
        const auto written = entry.last_write_time(entryError);
        if (entryError || written > limit) continue;
        if (!fs::remove(entry.path(), entryError) || entryError) {
            engine::LogWarning("IAS image cache: could not delete " + entry.path().string() +
                               "; older files are left for a later run");
            return;
        }
    }
}

}  // namespace crosspromo
