// The cross-promotion image cache: turns a banner image URL from the feed into a
// texture, looking in three places in turn: a memory cache for the run (keyed by
// the address without its "?stamp"), a file cache in the data directory's own
// folder image-cache/ (file names carry the stamp), and the network. Files read or
// written get a fresh last-write time from the run's local clock; once per run the
// manager cleans files untouched for 30 days.
//
// The manager runs the banner image step inside its fetch routines:
//
//   crosspromo::BannerImage image;
//   co_await imageCache.LoadBanner(url, crosspromo::BannerSet::Main, image);
//   if (image.failed) co_return;      // the cache file could not be written
//   if (image.again) { ...process the same position again... }
//   else textures[i] = image.texture;
//
// File names are made safe before use, so no feed can make the game read, write
// or delete anything outside image-cache/.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/data/assets.h"
#include "engine/time/routine.h"

namespace crosspromo {

// The two banner sets differ only in the messages of the step.
enum class BannerSet { Main, Backscreen };

// How an image URL maps to its cache entry.
struct CacheName {
    std::vector<std::string> urlParts;  // the URL split at every "?"
    std::string base;                   // before the first "?": the memory cache key
    int stamp = 0;                      // the version stamp, 0 when absent or not a 32-bit number
    std::string name;                   // last path segment of base without its extension (made safe)
    std::string ext;                    // that segment's extension with its dot, or empty (made safe)
    std::string fileName;               // name + "_" + stamp + ext: never a path, never "." or ".."

    static CacheName Of(std::string_view url);
};

// The result of one banner image step.
struct BannerImage {
    engine::TextureRef texture;  // the image (or the downloader's texture for a failed download)
    bool again = false;          // the cache file was unreadable and is gone: process the position again
    bool failed = false;         // the cache file could not be written: the fetch ends
};

class ImageCache {
public:
    static constexpr const char* kFolder = "image-cache";    // under the data directory
    static constexpr int64_t kMaxAgeSeconds = 2'592'000;      // 30 days, exactly

    std::unordered_map<std::string, int> CachedURLs;                     // base → stamp of the held texture
    std::unordered_map<std::string, engine::TextureRef> CachedTextures;  // base → texture
    bool UseCaching = true;                // read an existing cache file instead of downloading
    bool CacheCleanedThisSession = false;  // the cleaning has run in this run

    // The manager's own diagnostic channel for the step's "reported" messages;
    // null discards them. "Written" messages go to the engine's debug log.
    std::function<void(const std::string&)> report;

    // The banner image step for one position of a set. `out` must outlive the routine
    // (a local of the awaiting routine). Ends without waiting on a memory cache hit.
    engine::Routine LoadBanner(std::string url, BannerSet set, BannerImage& out);

    // Whether the memory cache lacks a current texture for `url` (a base address).
    bool NeedToDownload(const std::string& url, int timeStamp);
    void SetCachedTexture(const std::string& url, int timeStamp, engine::TextureRef texture);
    // Deletes cache files whose last-write time is 30 days or more before now.
    void CleanOldCacheData();

    // The cache folder of the current run as an absolute path, empty when the run
    // keeps no data directory.
    static std::string Folder();

private:
    void Report(const std::string& message) const;
};

}  // namespace crosspromo
