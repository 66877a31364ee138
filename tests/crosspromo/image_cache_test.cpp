// The cross-promotion image cache against a real HTTP server in the test process:
// cache file names (and names built to escape the folder), the memory cache, the
// three places in turn, the rewrite and last-write rules on the run's clock, the
// unreadable-file path, failed downloads, and the 30-day cleaning.
#include "crosspromo/image_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/platform.h"
#include "tests/engine/platform/temp_dir.h"
#include "tests/engine/platform/test_http_server.h"

namespace image_cache_test {

namespace fs = std::filesystem;
using crosspromo::BannerImage;
using crosspromo::BannerSet;
using crosspromo::CacheName;
using crosspromo::ImageCache;
using engine::testing::ReadFile;
using engine::testing::TempDir;
using engine::testing::TestHttpServer;
using engine::testing::WriteFile;

// Built from the source directory macro rather than the working directory, because one test below
// changes the working directory while it runs.
const std::string kPngSuite = std::string(CRADLE_SOURCE_DIR) + "/tests/data/pngsuite";
// Each engine made here starts its clock at this instant, also the second one within a test, so
// file ages are measured against a known time and not the machine's date.
constexpr const char* kStart = "2027-06-01T12:00:00";

// --- File names --------------------------------------------------------------------

TEST(CacheName, PlainNamesFollowTheNameStampExtensionRule) {
    // The base is the text before the first question mark, and the stamp is the part after it,
    // taken only if the whole part is a 32-bit number. Blanks around it are allowed: " 8 " gives
    // 8, while "17abc" gives 0. The file name is then name, underscore, stamp, extension, so a
    // missing stamp still yields "banner_0.png".
    const struct {
        const char* url;
        const char* base;
        int stamp;
        const char* name;
        const char* ext;
        const char* fileName;
    } cases[] = {
        {"http://cdn.example/img/banner.png?17", "http://cdn.example/img/banner.png", 17, "banner", ".png",
         "banner_17.png"},
        {"http://cdn.example/img/banner.png", "http://cdn.example/img/banner.png", 0, "banner", ".png",
         "banner_0.png"},
        {"http://cdn.example/banner.png?abc", "http://cdn.example/banner.png", 0, "banner", ".png", "banner_0.png"},
        {"http://cdn.example/banner.png?17abc", "http://cdn.example/banner.png", 0, "banner", ".png",
         "banner_0.png"},
        {"http://cdn.example/banner.png?", "http://cdn.example/banner.png", 0, "banner", ".png", "banner_0.png"},
        {"http://cdn.example/banner.png?-5", "http://cdn.example/banner.png", -5, "banner", ".png",
         "banner_-5.png"},
        {"http://cdn.example/banner.png?2147483647", "http://cdn.example/banner.png", 2147483647, "banner", ".png",
         "banner_2147483647.png"},
        {"http://cdn.example/banner.png?2147483648", "http://cdn.example/banner.png", 0, "banner", ".png",
         "banner_0.png"},  // past 32 bits
        {"http://cdn.example/banner.png? 8 ", "http://cdn.example/banner.png", 8, "banner", ".png", "banner_8.png"},
        {"http://cdn.example/banner.png?3?9", "http://cdn.example/banner.png", 3, "banner", ".png", "banner_3.png"},
        {"http://cdn.example/banner?4", "http://cdn.example/banner", 4, "banner", "", "banner_4"},
        {"http://cdn.example/promo.v2.jpg?1", "http://cdn.example/promo.v2.jpg", 1, "promo.v2", ".jpg",
         "promo.v2_1.jpg"},
        {"file:///sdcard/ads/b-1.png?2", "file:///sdcard/ads/b-1.png", 2, "b-1", ".png", "b-1_2.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const CacheName n = CacheName::Of(c.url);
        EXPECT_EQ(n.base, c.base);
        EXPECT_EQ(n.stamp, c.stamp);
        EXPECT_EQ(n.name, c.name);
        EXPECT_EQ(n.ext, c.ext);
        EXPECT_EQ(n.fileName, c.fileName);
    }
    // The address is split at every question mark, yet only the second part serves as the stamp,
    // as the "?3?9" row above shows with 3.
    EXPECT_EQ(CacheName::Of("a?1?2?3").urlParts, (std::vector<std::string>{"a", "1", "2", "3"}));
}

// A cache file name is one plain name inside the folder, whatever the URL holds.
void ExpectSafe(const std::string& fileName) {
    EXPECT_FALSE(fileName.empty());
    // The rows with 300 and 5000 repeated characters depend on this limit: a long name or a long
    // extension has to be shortened, not passed on to the file system.
    EXPECT_LE(fileName.size(), 128u);
    EXPECT_EQ(fileName.find('/'), std::string::npos);
    EXPECT_EQ(fileName.find('\\'), std::string::npos);
    // Two dots in a row are refused anywhere in the name, not just at its start, so "a..b" may not
    // survive unchanged either.
    EXPECT_EQ(fileName.find(".."), std::string::npos);
    EXPECT_NE(fileName.front(), '.');
    // The unsigned type matters: the bytes of a letter such as ü are above 0x7f and would be
    // negative in a signed char. The cast to int prints a failing byte as its number.
    for (unsigned char ch : fileName) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << int(ch);
    const fs::path folder = "/data/image-cache";
    // Normalising works on the text alone, so the folder need not exist. A name of ".." would
    // resolve to /data, whose parent is not the cache folder, and the check would fail.
    EXPECT_EQ((folder / fileName).lexically_normal().parent_path(), folder);
}

TEST(CacheName, NamesBuiltToEscapeTheFolderBecomeOnePlainName) {
    // These are std::string and not plain pointers because one row holds a NUL byte, where a
    // pointer's text would end. The literal with \x7f is split in two because the "de" that
    // follows would otherwise be read as more hex digits.
    const std::string cases[] = {
        "http://x/..?1",
        "http://x/.",
        "http://x/...",
        "http://x/a/..",
        "http://x/img/..\\..\\..\\etc\\passwd?3",
        "http://x/img/%2e%2e%2f%2e%2e%2fprefs.sqlite?1",
        "file:///etc/passwd",
        "http://x/.hidden.png?2",
        "http://x/..png?2",
        "http://x/a..b..c.p..ng?2",
        "http://x/",
        "",
        "?",
        "http://x/line\nbreak\r.png?1",
        std::string("http://x/nul\0byte.png?1", 24),
        "http://x/tab\tand\x7f" "del.png",
        "http://x/ünïcødé.png?5",
        "http://x/C:evil.png?1",
        "http://x/a|b<c>d*e\"f'g:h.png",
        "http://x/" + std::string(5000, 'a') + ".png?1",
        "http://x/name." + std::string(300, 'e') + "?1",
        "http://x/" + std::string(300, '.') + "?1",
    };
    for (const auto& url : cases) {
        // Cut to 80 characters so that the 5000-character row does not flood a failure message.
        SCOPED_TRACE(url.substr(0, 80));
        ExpectSafe(CacheName::Of(url).fileName);
    }
}

// --- The step against a server -----------------------------------------------------

// Hosts the routines of a test: the step, or the manager's loop over positions
// with its "process the same position again".
class CacheHost : public engine::Component {
    CRADLE_COMPONENT(CacheHost)
public:
    // Set on every way out of the loop, including the early end after a failed image, so Load can
    // wait on it without knowing the outcome.
    bool finished = false;
    // Holds finished images in the order of the addresses. Repeated passes add nothing, and a
    // failed image ends the list early, so it can be shorter than the address list.
    std::vector<BannerImage> results;
    int agains = 0;

    // The addresses are taken by value because the coroutine outlives the call that creates it and
    // needs its own copy. The cache is held by reference and must live until the routine has
    // ended.
    engine::Routine LoadAll(ImageCache& cache, std::vector<std::string> urls, BannerSet set) {
        for (size_t i = 0; i < urls.size(); ++i) {
            // A fresh image for each pass, so that a failed or again flag from the pass before
            // cannot carry over.
            BannerImage image;
            co_await cache.LoadBanner(urls[i], set, image);
            if (image.failed) break;
            if (image.again) {
                ++agains;
                // Cancels the loop's own increment so that the same address is tried again. At
                // position 0 the unsigned index wraps to its largest value and the increment
                // brings it back to 0. Nothing here limits the repeats; the frame limit in Load
                // does.
                --i;
                continue;
            }
            results.push_back(image);
        }
        finished = true;
    }
};
CRADLE_REGISTER(CacheHost)
void CacheHost::reflect(engine::Reflection<CacheHost>&) {}

// An empty directory is a valid argument and stands for a run without a data directory, which one
// test below relies on.
engine::EngineConfig ConfigFor(const std::string& dataDir) {
    engine::EngineConfig c;
    c.dataDir = dataDir;
    c.clock = kStart;
    c.logToStderr = false;
    return c;
}

fs::file_time_type FileTime(const engine::DateTime& t) {
    using namespace std::chrono;
    // The file clock may count from another epoch than the system clock, so the seconds since 1970
    // are converted and not used directly as a file time.
    return file_clock::from_sys(sys_seconds(seconds(t.seconds)));
}

// The order of the members matters. The engine is built from dataDir, which comes from root, and
// destruction runs backwards: the cache goes first, then the engine, and only then the server and
// the temporary folder they used.
class ImageCacheTest : public ::testing::Test {
protected:
    TempDir root;
    std::string dataDir = root / "data";
    // Worked out once at construction, so it still names the same folder after a test has changed
    // dataDir.
    std::string cacheDir = dataDir + "/image-cache";
    TestHttpServer server;
    std::unique_ptr<engine::Engine> eng = std::make_unique<engine::Engine>(ConfigFor(dataDir));
    ImageCache cache;
    std::vector<std::string> reported;
    std::string png = ReadFile(kPngSuite + "/basn6a08.png");   // 32 x 32
    // Same size but different bytes, so a test can put one picture on disk and the other on the
    // server and tell from the file's content which one was used.
    std::string png2 = ReadFile(kPngSuite + "/basn2c08.png");  // 32 x 32, other pixels

    // The checks stand here and not in a constructor because a fatal assertion returns from its
    // function, and one that fails in SetUp keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(server.running());
        ASSERT_FALSE(png.empty());
        cache.report = [this](const std::string& m) { reported.push_back(m); };
        server.Put("/img/banner.png", png, "image/png");
    }

    // Runs the manager-style loop over `urls` until it ends (bounded).
    CacheHost& Load(std::vector<std::string> urls, BannerSet set = BannerSet::Main) {
        // Each call gets its own host, so results and agains start from zero, and a test can still
        // compare the results of an earlier call with those of a later one.
        auto go = engine::GameObject::Create("Host");
        auto* host = go->AddComponent<CacheHost>();
        host->StartRoutine(host->LoadAll(cache, std::move(urls), set));
        // At most 3000 frames, which is 50 seconds of frame time. The pause gives the real server
        // and the download wall-clock time, since frames alone could run out before an answer
        // arrives.
        for (int i = 0; i < 3000 && !host->finished; ++i) {
            eng->Frame(1.0 / 60);
            if (!host->finished) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Not a fatal assertion, because those need a function returning void and this one returns
        // a reference. Callers therefore check the number of results before they index into them.
        EXPECT_TRUE(host->finished);
        return *host;
    }
    // A new run over the same data directory: new engine, empty memory cache.
    void NewRun() {
        // The old engine is ended first. Assigning the new one directly would construct it while
        // the old one still had the same data directory open.
        eng.reset();
        eng = std::make_unique<engine::Engine>(ConfigFor(dataDir));
        // Replacing the whole object drops the textures and stamps held in memory, and with them
        // the report callback, which is why it is set again. The messages already collected in
        // reported stay.
        cache = ImageCache{};
        cache.report = [this](const std::string& m) { reported.push_back(m); };
    }
    fs::file_time_type Now() const { return FileTime(engine::clock().Now()); }
    // Sets the last-write time back from the run's clock, so it needs a live engine and must come
    // after the file is written, since writing sets the time anew.
    void Age(const std::string& path, int64_t seconds) {
        fs::last_write_time(path, Now() - std::chrono::seconds(seconds));
    }
    // Compares whole messages, so a test must give the exact text; a part of a message does not
    // match.
    bool Reported(const std::string& text) const {
        return std::find(reported.begin(), reported.end(), text) != reported.end();
    }
    bool Written(const std::string& text) const {
        for (const auto& e : eng->platform().log.entries())
            if (e.text == text) return true;
        return false;
    }
};

TEST_F(ImageCacheTest, ANetworkImageIsDecodedWrittenUnderItsStampAndHeldInMemory) {
    const std::string url = server.Url("/img/banner.png?17");
    auto& host = Load({url});
    ASSERT_EQ(host.results.size(), 1u);
    const auto tex = host.results[0].texture;
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width, 32);
    EXPECT_EQ(ReadFile(cacheDir + "/banner_17.png"), png);
    // The last-write time comes from the run's clock, not the machine's.
    const auto written = fs::last_write_time(cacheDir + "/banner_17.png");
    EXPECT_GE(written, FileTime(*engine::DateTime::Parse(kStart)));
    // FileTime works in whole seconds, so a write time with a fraction can lie slightly past
    // Now(); the extra second allows for that.
    EXPECT_LE(written, Now() + std::chrono::seconds(1));
    EXPECT_EQ(server.Hits("/img/banner.png"), 1);

    // Both maps are keyed by the address without its stamp. The stamp is the value in CachedURLs,
    // so a changed stamp is seen as a newer version of the same image and not as a different one.
    const std::string base = server.Url("/img/banner.png");
    EXPECT_EQ(cache.CachedURLs.at(base), 17);
    EXPECT_EQ(cache.CachedTextures.at(base), tex);
    EXPECT_TRUE(Reported("We need to download " + base + " because we haven't cached it yet!"));
    EXPECT_TRUE(Reported("Re-downloading (main) " + base));
    EXPECT_TRUE(Reported("Re-downloading (main) banner from URL: " + url));
    EXPECT_TRUE(Reported("FullFilename: banner_17.png"));
    EXPECT_TRUE(Reported("LocalName: " + cacheDir + "/banner_17.png"));
}

TEST_F(ImageCacheTest, TheSameAddressAndStampComesFromMemoryWithoutDownloadOrFileRead) {
    const std::string url = server.Url("/img/banner.png?17");
    auto& first = Load({url});
    fs::remove(cacheDir + "/banner_17.png");  // a file read would now fail
    // The first load was for the main set and this one is for the backscreen, so a match also
    // shows that both sets share one memory cache.
    auto& second = Load({url, url}, BannerSet::Backscreen);
    ASSERT_EQ(second.results.size(), 2u);
    EXPECT_EQ(second.results[0].texture, first.results[0].texture);
    EXPECT_EQ(second.agains, 0);
    EXPECT_EQ(server.Hits("/img/banner.png"), 1);
    // The file removed above is still missing: an image taken from memory is not written back to
    // disk.
    EXPECT_FALSE(fs::exists(cacheDir + "/banner_17.png"));
    EXPECT_TRUE(Reported("Don't need to re-download " + server.Url("/img/banner.png") +
                         " because we have it stored in a list and the timestamp is up to date!"));
}

TEST_F(ImageCacheTest, ANewStampDownloadsAgainIntoANewFileAndKeepsTheOld) {
    Load({server.Url("/img/banner.png?17")});
    // Other bytes under the same path, so the two cache files can be told apart by content.
    server.Put("/img/banner.png", png2, "image/png");
    auto& host = Load({server.Url("/img/banner.png?18")});
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_EQ(server.Hits("/img/banner.png"), 2);
    EXPECT_EQ(ReadFile(cacheDir + "/banner_17.png"), png);
    EXPECT_EQ(ReadFile(cacheDir + "/banner_18.png"), png2);
    // One stamp is held per address, so 18 has replaced 17 in memory even though both files remain
    // on disk.
    EXPECT_EQ(cache.CachedURLs.at(server.Url("/img/banner.png")), 18);
    EXPECT_TRUE(Reported("We need to re-download " + server.Url("/img/banner.png") + " because it's out of date!"));
}

TEST_F(ImageCacheTest, AnExistingCacheFileIsReadInsteadOfTheNetworkAndGetsAFreshWriteTime) {
    fs::create_directories(cacheDir);
    WriteFile(cacheDir + "/banner_17.png", png2);
    // Twenty days is below the cleaning limit but far enough back that a refreshed write time
    // cannot be mistaken for the old one.
    Age(cacheDir + "/banner_17.png", 20 * 86400);
    auto& host = Load({server.Url("/img/banner.png?17")});
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_EQ(server.Hits("/img/banner.png"), 0);
    EXPECT_EQ(host.results[0].texture->rgba.size(), 32u * 32 * 4);
    EXPECT_EQ(ReadFile(cacheDir + "/banner_17.png"), png2);  // read, not rewritten
    EXPECT_GE(fs::last_write_time(cacheDir + "/banner_17.png"), Now() - std::chrono::seconds(2));
}

TEST_F(ImageCacheTest, WithCachingOffAnExistingFileIsDownloadedAndRewritten) {
    fs::create_directories(cacheDir);
    WriteFile(cacheDir + "/banner_17.png", png2);
    // The disk holds png2 and the server png, so finding png in the file afterwards proves that it
    // was overwritten.
    cache.UseCaching = false;
    Load({server.Url("/img/banner.png?17")});
    EXPECT_EQ(server.Hits("/img/banner.png"), 1);
    EXPECT_EQ(ReadFile(cacheDir + "/banner_17.png"), png);
}

TEST_F(ImageCacheTest, AnUnreadableCacheFileIsDeletedAndFetchedAgainInTheSameFetch) {
    fs::create_directories(cacheDir);
    WriteFile(cacheDir + "/banner_17.png", "this is no image at all");
    auto& host = Load({server.Url("/img/banner.png?17")});
    // The first pass finds the bad file, deletes it and asks for a repeat; the second finds no
    // file and downloads. That makes one repeat and one result.
    EXPECT_EQ(host.agains, 1);
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_EQ(host.results[0].texture->width, 32);
    EXPECT_EQ(server.Hits("/img/banner.png"), 1);
    EXPECT_EQ(ReadFile(cacheDir + "/banner_17.png"), png);  // the good bytes replace it
    // Only the prefix is compared, because the rest is the decoder's own text. Searching backwards
    // from position 0 can match nowhere but at the start.
    EXPECT_TRUE(std::any_of(reported.begin(), reported.end(),
                            [](const std::string& m) { return m.rfind("IAS Image (Main) Error: ", 0) == 0; }));
}

TEST_F(ImageCacheTest, EveryCorruptSuiteImageInTheCacheIsReplacedFromTheNetwork) {
    fs::create_directories(cacheDir);
    std::vector<std::string> urls;
    int n = 0;
    for (const auto& entry : fs::directory_iterator(kPngSuite)) {
        const std::string name = entry.path().filename().string();
        // In this suite the names of the deliberately corrupt images begin with x; all others are
        // skipped.
        if (name[0] != 'x' || entry.path().extension() != ".png") continue;
        const std::string path = "/img/c" + std::to_string(n) + ".png";
        server.Put(path, png, "image/png");
        // The stamp 1 is part of the copied name, so "/img/c0.png?1" finds "c0_1.png" on disk.
        fs::copy_file(entry.path(), cacheDir + "/c" + std::to_string(n) + "_1.png");
        urls.push_back(server.Url(path + "?1"));
        ++n;
    }
    // Without this, an empty or missing set of samples would let the comparisons below pass with
    // nothing tested.
    ASSERT_GT(n, 10);
    auto& host = Load(urls, BannerSet::Backscreen);
    EXPECT_EQ(host.agains, n);
    ASSERT_EQ(host.results.size(), urls.size());
    for (int i = 0; i < n; ++i) EXPECT_EQ(ReadFile(cacheDir + "/c" + std::to_string(i) + "_1.png"), png) << i;
}

// A hostile banner from the network is the error texture and writes no cache file;
// one found in the cache is deleted and the good image fetched in its place.
TEST_F(ImageCacheTest, HostileImagesBecomeTheErrorTextureAndNeverStayInTheCache) {
    const std::string folder = std::string(CRADLE_SOURCE_DIR) + "/tests/data/hostile-images";
    std::vector<std::string> fromNetwork, fromCache;
    int n = 0;
    fs::create_directories(cacheDir);
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string bytes = ReadFile(entry.path().string());
        const std::string path = "/img/h" + std::to_string(n);
        server.Put(path + ".png", bytes, "image/png");
        fromNetwork.push_back(server.Url(path + ".png?1"));
        server.Put(path + "c.png", png, "image/png");
        // Each sample is used twice. As "h0.png" the server itself sends the bad bytes; as
        // "h0c.png" the server has the good picture and the bad bytes wait in the cache folder.
        WriteFile(cacheDir + "/h" + std::to_string(n) + "c_1.png", bytes);
        fromCache.push_back(server.Url(path + "c.png?1"));
        ++n;
    }
    ASSERT_GT(n, 0);

    auto& network = Load(fromNetwork);
    ASSERT_EQ(network.results.size(), fromNetwork.size());
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(fromNetwork[i]);
        ASSERT_TRUE(network.results[i].texture);
        // The error texture is 8 pixels wide and the good sample 32, so the width tells which of
        // them was delivered.
        EXPECT_EQ(network.results[i].texture->width, 8);
        EXPECT_FALSE(fs::exists(cacheDir + "/h" + std::to_string(i) + "_1.png"));
    }

    auto& cached = Load(fromCache, BannerSet::Backscreen);
    EXPECT_EQ(cached.agains, n);
    ASSERT_EQ(cached.results.size(), fromCache.size());
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(fromCache[i]);
        EXPECT_EQ(cached.results[i].texture->width, 32);
        EXPECT_EQ(ReadFile(cacheDir + "/h" + std::to_string(i) + "c_1.png"), png);
    }
}

TEST_F(ImageCacheTest, FailedDownloadsLeaveNoFileAndTheNextRunTriesAgain) {
    // Three kinds of failure: an error status, a body that is no image despite its declared type,
    // and a picture cut off after 100 bytes.
    server.PutStatus("/img/gone.png", 404);
    server.Put("/img/text.png", "<html>not an image</html>", "image/png");
    server.PutTruncated("/img/cut.png", png.substr(0, 100));
    const std::vector<std::string> urls = {server.Url("/img/gone.png?3"), server.Url("/img/text.png?3"),
                                           server.Url("/img/cut.png?3")};
    auto& host = Load(urls);
    ASSERT_EQ(host.results.size(), 3u);
    for (const auto& r : host.results) {
        ASSERT_TRUE(r.texture);  // the downloader's texture for a failure, used as it comes
        EXPECT_FALSE(r.failed);
    }
    EXPECT_TRUE(Reported("IAS Image (Main) Error: HTTP/1.1 404 Not Found"));
    for (const char* f : {"gone_3.png", "text_3.png", "cut_3.png"}) EXPECT_FALSE(fs::exists(cacheDir + "/" + f)) << f;
    // The folder may be absent or empty. Existence is tested first because is_empty throws for a
    // path that does not exist.
    EXPECT_FALSE(fs::exists(cacheDir) && !fs::is_empty(cacheDir));

    // Within the run the failure is held in memory; the next run downloads again.
    Load(urls);
    // Still one request after two loads. The server belongs to the fixture and keeps counting
    // across NewRun, so the later count of 2 covers both runs.
    EXPECT_EQ(server.Hits("/img/gone.png"), 1);
    NewRun();
    Load(urls);
    EXPECT_EQ(server.Hits("/img/gone.png"), 2);
}

TEST_F(ImageCacheTest, ACacheFileThatCannotBeWrittenEndsTheFetch) {
    fs::create_directories(dataDir);
    // A plain file in the folder's place makes every write below that path fail.
    WriteFile(cacheDir, "a file where the folder should be");
    // The second address has another stamp and would need its own download, so a single request
    // shows that the failed write ended the loop instead of skipping one image.
    auto& host = Load({server.Url("/img/banner.png?17"), server.Url("/img/banner.png?18")});
    EXPECT_TRUE(host.results.empty());
    EXPECT_EQ(server.Hits("/img/banner.png"), 1);
    EXPECT_EQ(ReadFile(cacheDir), "a file where the folder should be");
}

TEST_F(ImageCacheTest, BackscreenWritesItsFileMessagesToTheLog) {
    Load({server.Url("/img/banner.png?17")}, BannerSet::Backscreen);
    EXPECT_TRUE(Written("Filename: banner"));
    EXPECT_TRUE(Written("Filetype: .png"));
    EXPECT_TRUE(Written("FullFilename: banner_17.png"));
    EXPECT_TRUE(Written("LocalName: " + cacheDir + "/banner_17.png"));
    EXPECT_TRUE(Reported("Re-downloading (backscreen) " + server.Url("/img/banner.png")));
    EXPECT_TRUE(Reported("Re-downloading banner from URL: " + server.Url("/img/banner.png?17")));
    // The two sets differ in where the file messages go: the main set sends them to the report
    // callback, the backscreen to the engine's log.
    EXPECT_FALSE(Reported("FullFilename: banner_17.png"));
}

TEST_F(ImageCacheTest, ImageUrlsBuiltToEscapeNeverTouchAnythingOutsideTheFolder) {
    fs::create_directories(dataDir);
    WriteFile(root / "outside.png", "outside");
    // Has the very name that "/x/prefs.png?1" produces, so a write to the data directory instead
    // of its cache folder would change this file's content.
    WriteFile(dataDir + "/prefs_1.png", "data");
    const std::string evil[] = {"/..", "/a/..%2F..%2Foutside.png", "/%2e%2e", "/..%5C..%5Coutside.png",
                                "/x/prefs.png", "/.png"};
    std::vector<std::string> urls;
    for (const auto& p : evil) {
        // Every address gets a real picture, so that the downloads succeed and actually reach the
        // step that writes a file.
        server.Put(p, png, "image/png");
        urls.push_back(server.Url(p + "?1"));
    }
    urls.push_back("http://127.0.0.1:" + std::to_string(server.port()) + "/..\\..\\outside.png?1");
    Load(urls);

    std::set<std::string> outsideCache;
    for (const auto& e : fs::recursive_directory_iterator(root.path())) {
        const std::string p = e.path().string();
        // The slash in the prefix keeps a sibling whose name merely begins with "image-cache" from
        // being skipped.
        if (p.rfind(cacheDir + "/", 0) == 0 || p == cacheDir) continue;
        outsideCache.insert(e.path().lexically_relative(root.path()).string());
    }
    const std::set<std::string> expected = {"outside.png", "data", "data/prefs_1.png", "data/prefs.sqlite",
                                            "data/log.txt"};
    // The prefix match admits the side files that SQLite may keep next to its database while it is
    // open.
    for (const auto& p : outsideCache) EXPECT_TRUE(expected.count(p) || p.rfind("data/prefs.sqlite", 0) == 0) << p;
    EXPECT_EQ(ReadFile(root / "outside.png"), "outside");
    EXPECT_EQ(ReadFile(dataDir + "/prefs_1.png"), "data");
    for (const auto& e : fs::directory_iterator(cacheDir)) EXPECT_TRUE(e.is_regular_file()) << e.path();
}

// A data directory named relative to the working directory (as `--data` may give
// it): the cache file is still read back in a later run instead of being taken
// for unreadable, deleted and downloaded again.
TEST_F(ImageCacheTest, ARelativeDataDirectoryStillServesItsCacheFilesInALaterRun) {
    // Work from the test's own folder, so that "data" names the same directory; the
    // engine ends (and saves) before the working directory is given back.
    struct WorkIn {
        // A reference to the fixture's pointer and not to one engine, because NewRun replaces the
        // engine and the destructor has to end the one that is live then.
        std::unique_ptr<engine::Engine>& engine;
        // Default member initialisers run before the constructor body, so the old directory is
        // recorded before it is changed.
        fs::path before = fs::current_path();
        WorkIn(std::unique_ptr<engine::Engine>& e, const fs::path& dir) : engine(e) { fs::current_path(dir); }
        ~WorkIn() {
            engine.reset();
            fs::current_path(before);
        }
    } workIn(eng, root.path());
    dataDir = "data";
    NewRun();
    EXPECT_TRUE(fs::path(ImageCache::Folder()).is_absolute());
    Load({server.Url("/img/banner.png?17")});
    ASSERT_EQ(ReadFile(cacheDir + "/banner_17.png"), png);
    // Empties the memory cache, so the next load can avoid the network only by reading the file.
    NewRun();
    auto& host = Load({server.Url("/img/banner.png?17")});
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_EQ(host.results[0].texture->width, 32);
    EXPECT_EQ(host.agains, 0) << "the cache file was read, not taken for unreadable";
    EXPECT_EQ(server.Hits("/img/banner.png"), 1) << "the second run reads its file";
    EXPECT_EQ(ReadFile(cacheDir + "/banner_17.png"), png);
}

TEST_F(ImageCacheTest, WithoutADataDirectoryImagesComeFromTheNetworkAndNothingIsWritten) {
    // The fixture has already started an engine with a data directory; it has to end before the
    // one without is made.
    eng.reset();
    engine::EngineConfig c = ConfigFor("");
    eng = std::make_unique<engine::Engine>(c);
    EXPECT_EQ(ImageCache::Folder(), "");
    auto& host = Load({server.Url("/img/banner.png?17")});
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_EQ(host.results[0].texture->width, 32);
    // With no folder to search, the cleaning still marks itself as done for the session.
    cache.CleanOldCacheData();
    EXPECT_TRUE(cache.CacheCleanedThisSession);
}

// --- Cleaning ---------------------------------------------------------------------

TEST_F(ImageCacheTest, CleaningDeletesCacheFilesUntouchedForThirtyDaysOrMoreAndNothingElse) {
    fs::create_directories(cacheDir + "/sub");
    // The limit itself counts as too old: one second less is kept, exactly the limit is deleted.
    // The row without an extension shows that age decides and not the file type.
    const struct {
        std::string path;
        int64_t age;
        bool kept;
    } cases[] = {
        {cacheDir + "/fresh_1.png", 0, true},
        {cacheDir + "/young_1.png", ImageCache::kMaxAgeSeconds - 1, true},
        {cacheDir + "/exact_1.png", ImageCache::kMaxAgeSeconds, false},
        {cacheDir + "/old_1.png", ImageCache::kMaxAgeSeconds + 1, false},
        {cacheDir + "/ancient_1", 400 * 86400, false},
        {cacheDir + "/sub/nested_1.png", 400 * 86400, true},  // subfolders are not searched
        {dataDir + "/old_1.png", 400 * 86400, true},          // the data directory's own files
        {dataDir + "/analytics.ndjson", 400 * 86400, true},
        {root / "neighbour_1.png", 400 * 86400, true},
    };
    for (const auto& c : cases) {
        WriteFile(c.path, "x");
        Age(c.path, c.age);
    }
    EXPECT_FALSE(cache.CacheCleanedThisSession);
    cache.CleanOldCacheData();
    EXPECT_TRUE(cache.CacheCleanedThisSession);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(c.path), c.kept) << c.path;
}

TEST_F(ImageCacheTest, AFileReadInThisRunNeverAgesOut) {
    fs::create_directories(cacheDir);
    WriteFile(cacheDir + "/banner_17.png", png);
    // Well past the limit, so cleaning would delete the file if it came first. Loading the banner
    // before it gives the file a new write time.
    Age(cacheDir + "/banner_17.png", 90 * 86400);
    Load({server.Url("/img/banner.png?17")});
    cache.CleanOldCacheData();
    EXPECT_TRUE(fs::exists(cacheDir + "/banner_17.png"));
}

TEST_F(ImageCacheTest, CleaningWithNoCacheFolderYetDoesNothing) {
    cache.CleanOldCacheData();
    EXPECT_TRUE(cache.CacheCleanedThisSession);
    // Cleaning must not create the folder it was meant to search.
    EXPECT_FALSE(fs::exists(cacheDir));
}

}  // namespace image_cache_test

