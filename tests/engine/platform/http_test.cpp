// HTTP downloads against a real server in the test process: text, bytes and
// images; statuses of 400 and above, a slow answer, a body cut short, a refused
// connection and the device off line; file:/// addresses; images of the PNG suite
// (valid ones decode, corrupt ones give errors) and hostile images (one log line
// each); and a routine awaiting a request.
#include "engine/platform/http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/platform.h"
#include "engine/time/time.h"
#include "tests/engine/platform/temp_dir.h"
#include "tests/engine/platform/test_http_server.h"

namespace http_test {

namespace fs = std::filesystem;
using engine::HttpRequestRef;
using engine::testing::ReadFile;
using engine::testing::TempDir;
using engine::testing::TestHttpServer;

const std::string kPngSuite = std::string(CRADLE_SOURCE_DIR) + "/tests/data/pngsuite";

// Only the copy to stderr is switched off; the hostile image test still reads its lines from the
// platform's log entries.
engine::EngineConfig Quiet() {
    engine::EngineConfig c;
    c.logToStderr = false;
    return c;
}

// Steps frames (with a short real pause, since transfers run on the wall clock)
// until `done`, at most `maxFrames` of them.
bool PumpUntil(engine::Engine& eng, const std::function<bool()>& done, int maxFrames = 3000) {
    // The condition is tested before the first frame, so work already finished costs no frame.
    // With 5 ms pauses the default 3000 frames allow at least 15 seconds, which has to stay above
    // the longest delay a test asks of the server.
    for (int i = 0; i < maxFrames && !done(); ++i) {
        eng.Frame(1.0 / 60);
        if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asked afresh, so a condition met by the very last frame still counts as success.
    return done();
}

class HttpTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the server goes away while the engine still
    // exists.
    engine::Engine eng{Quiet()};
    TestHttpServer server;

    // A fatal failure in SetUp keeps the test body from running, so a server that did not start
    // gives one clear failure instead of many misleading ones.
    void SetUp() override { ASSERT_TRUE(server.running()); }

    HttpRequestRef Fetch(const std::string& url, engine::HttpKind kind) {
        auto r = engine::http().Get(url, kind);
        // Running out of frames is recorded as a failure but does not stop the caller, which then
        // gets a request that is not done.
        EXPECT_TRUE(PumpUntil(eng, [&] { return r->done(); })) << url;
        return r;
    }
};

TEST_F(HttpTest, TextAndBytesArriveAsServed) {
    // The length is given because the text begins with a zero byte, at which the plain constructor
    // would stop and leave an empty string. Four escaped bytes and the five of " text" make 9.
    const std::string bytes("\x00\x01\xff\xfe text", 9);
    server.Put("/feed.json", R"({"slots":[]})", "application/json");
    server.Put("/blob", bytes);

    auto text = Fetch(server.Url("/feed.json"), engine::HttpKind::Text);
    EXPECT_TRUE(text->ok()) << text->error();
    EXPECT_EQ(text->status(), 200);
    EXPECT_EQ(text->text(), R"({"slots":[]})");
    EXPECT_EQ(text->texture(), nullptr);

    auto blob = Fetch(server.Url("/blob"), engine::HttpKind::Bytes);
    EXPECT_TRUE(blob->ok()) << blob->error();
    // The expected bytes are converted to uint8_t first, so 0xff and 0xfe compare as 255 and 254
    // even where char is signed.
    EXPECT_EQ(blob->bytes(), std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

TEST_F(HttpTest, FailuresReadAsAPlayerFacingEngineReportsThem) {
    server.PutStatus("/missing", 404);
    server.PutStatus("/forbidden", 403);
    server.PutStatus("/broken", 500);
    server.PutStatus("/teapot", 418);
    server.PutTruncated("/cut", std::string(200, 'x'));

    // A port that was free a moment ago and has no listener now.
    int closedPort = 0;
    {
        // The port is read while this server lives, and the closing brace destroys it before a
        // request is made. Moving the request inside the block would find a listener.
        TestHttpServer gone;
        closedPort = gone.port();
    }
    const std::string refused = "http://127.0.0.1:" + std::to_string(closedPort) + "/x";

    const struct {
        std::string url;
        std::string error;  // exact text; empty: any non-empty text
        long status;
    } cases[] = {
        {server.Url("/missing"), "HTTP/1.1 404 Not Found", 404},
        {server.Url("/forbidden"), "HTTP/1.1 403 Forbidden", 403},
        {server.Url("/broken"), "HTTP/1.1 500 Internal Server Error", 500},
        {server.Url("/teapot"), "", 418},
        {server.Url("/never-put"), "HTTP/1.1 404 Not Found", 404},
        {server.Url("/cut"), "", 0},
        {refused, "", 0},
        {"gopher://127.0.0.1/x", "Unsupported protocol", 0},
        {"", "Malformed URL", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = Fetch(c.url, engine::HttpKind::Text);
        EXPECT_TRUE(r->done());
        EXPECT_FALSE(r->ok());
        // Cases with an empty expected text only demand that some reason is given, because the
        // exact wording is not part of what is checked for them.
        if (c.error.empty())
            EXPECT_FALSE(r->error().empty());
        else
            EXPECT_EQ(r->error(), c.error);
        // The server's code is kept for a refusal such as 404 or 418, while a cut body, a refused
        // connection and an unusable address all read as 0. A caller can tell the two sorts of
        // failure apart by this.
        EXPECT_EQ(r->status(), c.status);
    }
}

TEST_F(HttpTest, ATruncatedBodyIsATransportErrorWithCurlsMessage) {
    server.PutTruncated("/cut", std::string(200, 'x'));
    auto r = Fetch(server.Url("/cut"), engine::HttpKind::Bytes);
    EXPECT_FALSE(r->ok());
    // Only this part of the message is matched, so details around it, such as a byte count, may
    // vary.
    EXPECT_NE(r->error().find("transfer closed"), std::string::npos) << r->error();
}

TEST_F(HttpTest, ASlowAnswerStillArrives) {
    server.PutSlow("/slow", "late but whole", 1500);
    auto r = Fetch(server.Url("/slow"), engine::HttpKind::Text);
    EXPECT_TRUE(r->ok()) << r->error();
    EXPECT_EQ(r->text(), "late but whole");
}

TEST_F(HttpTest, OffLineNetworkAddressesFailAtTheNextFrameWithoutARequest) {
    server.Put("/feed.json", "{}");
    engine::device().SetOnline(false);
    auto r = engine::http().GetText(server.Url("/feed.json"));
    // Get must not finish a request on the spot even when the outcome is already known, so callers
    // can rely on the same order of events on line and off. The single Frame below, instead of
    // PumpUntil, pins the failure to the very next frame.
    EXPECT_FALSE(r->done());  // like any request, it ends in a frame
    eng.Frame(1.0 / 60);
    EXPECT_TRUE(r->done());
    EXPECT_EQ(r->error(), "Cannot resolve destination host");
    // The error alone could also come from a failed attempt; the server's count shows that nothing
    // was sent.
    EXPECT_EQ(server.TotalHits(), 0);

    // The same address now succeeds, so the failure is not remembered against it.
    engine::device().SetOnline(true);
    auto again = Fetch(server.Url("/feed.json"), engine::HttpKind::Text);
    EXPECT_TRUE(again->ok()) << again->error();
}

TEST_F(HttpTest, FileAddressesAreReadDirectlyAndAlsoWhenOffLine) {
    TempDir dir;
    engine::testing::WriteFile(dir / "local.json", R"({"local":true})");
    // Stays off line for the whole table, so these cases also show that the network check does not
    // apply to file addresses.
    engine::device().SetOnline(false);

    const struct {
        std::string url;
        bool ok;
    } cases[] = {
        {"file://" + (dir / "local.json"), true},
        {"file:///" + (dir / "local.json"), true},  // the cache's own form: "file:///" + an absolute path
        {"file://" + (dir / "absent.json"), false},
        {"file://" + dir.path().string(), false},  // a directory
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = Fetch(c.url, engine::HttpKind::Text);
        EXPECT_EQ(r->ok(), c.ok) << r->error();
        if (c.ok) {
            EXPECT_EQ(r->text(), R"({"local":true})");
        } else {
            // An absent file and a directory give the same text, so the error does not tell which
            // it was.
            EXPECT_EQ(r->error(), "Cannot connect to destination host");
        }
        // Zero even on success, since no HTTP answer is involved: for file addresses ok() has to
        // be used, not a status of 200.
        EXPECT_EQ(r->status(), 0);
    }
}

// A file address's query is no part of its path: a versioned feed image
// ("banner.png?2") reads the file banner.png, as a server would serve it, instead
// of failing over a file named "banner.png?2".
TEST_F(HttpTest, AFileAddressesQueryIsNotPartOfThePath) {
    TempDir dir;
    const std::string png = ReadFile(kPngSuite + "/basn6a08.png");  // 32 x 32
    ASSERT_FALSE(png.empty());
    engine::testing::WriteFile(dir / "banner.png", png);
    engine::testing::WriteFile(dir / "feed.json", R"({"slots":[]})");

    // The path ends at the first question mark: "?17?x" is dropped whole, not just its last part,
    // and a bare "?" with nothing after it is dropped too.
    const struct {
        std::string url;
        engine::HttpKind kind;
    } cases[] = {
        {"file://" + (dir / "banner.png") + "?2", engine::HttpKind::Image},
        {"file:///" + (dir / "banner.png") + "?17?x", engine::HttpKind::Image},
        {"file://" + (dir / "banner.png") + "?", engine::HttpKind::Image},
        {"file://" + (dir / "feed.json") + "?v=3", engine::HttpKind::Text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = Fetch(c.url, c.kind);
        ASSERT_TRUE(r->ok()) << r->error();
        if (c.kind == engine::HttpKind::Image) {
            ASSERT_TRUE(r->texture());
            EXPECT_EQ(r->texture()->width, 32) << "not the 8 x 8 error texture";
            EXPECT_EQ(r->texture()->source, c.url);  // the texture still names the whole address
            // For an image, text() holds the encoded file as it was read, not the decoded pixels.
            EXPECT_EQ(r->text(), png);
        } else {
            EXPECT_EQ(r->text(), R"({"slots":[]})");
        }
    }
    // The part before the query must still name an existing file.
    auto absent = Fetch("file://" + (dir / "absent.png") + "?2", engine::HttpKind::Image);
    EXPECT_FALSE(absent->ok());
    EXPECT_EQ(absent->error(), "Cannot connect to destination host");
    // A failed image request still carries a texture, the 8 x 8 error one, even when no bytes were
    // read at all.
    ASSERT_TRUE(absent->texture());
    EXPECT_EQ(absent->texture()->width, 8);
}

// --- Images ---------------------------------------------------------------------

TEST_F(HttpTest, EveryValidSuiteImageDecodesAndEveryCorruptOneIsAnError) {
    // Checked first because directory_iterator throws when the folder does not exist; the
    // assertion names the path instead.
    ASSERT_TRUE(fs::is_directory(kPngSuite)) << kPngSuite;
    int valid = 0, corrupt = 0;
    for (const auto& entry : fs::directory_iterator(kPngSuite)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(name);
        auto r = Fetch("file://" + entry.path().string(), engine::HttpKind::Image);
        ASSERT_TRUE(r->texture());
        const auto& t = *r->texture();
        // In the PNG suite a leading x marks the deliberately corrupt files, so the name alone
        // decides which outcome is expected.
        if (name[0] == 'x') {
            ++corrupt;
            EXPECT_FALSE(r->ok());
            EXPECT_NE(r->error().find("decode"), std::string::npos) << r->error();
            EXPECT_EQ(t.width, 8);
            EXPECT_EQ(t.height, 8);
        } else {
            ++valid;
            EXPECT_TRUE(r->ok()) << r->error();
            EXPECT_GT(t.width, 0);
            EXPECT_GT(t.height, 0);
            // Four bytes a pixel with no padding between rows, whatever colour type or bit depth
            // the file had. The cast makes the product a size_t from its first factor on.
            EXPECT_EQ(t.rgba.size(), static_cast<size_t>(t.width) * t.height * 4);
        }
        EXPECT_EQ(t.source, r->url());
    }
    // The loop passes trivially over an empty or thinned-out folder; these floors make sure both
    // sorts were really tried.
    EXPECT_GT(valid, 100);
    EXPECT_GT(corrupt, 10);
}

TEST_F(HttpTest, ImagesOverHttpDecodeToRgbaAndBytesThatAreNoImageAreAnError) {
    const std::string png = ReadFile(kPngSuite + "/basn6a08.png");  // 32 x 32, RGBA
    ASSERT_FALSE(png.empty());
    server.Put("/banner.png", png, "image/png");
    server.Put("/not-an-image.png", "<html>surprise</html>", "image/png");
    // Half of a real image, announced as more than is sent, so this one fails in the transfer,
    // whereas the HTML page above arrives whole and fails in decoding.
    server.PutTruncated("/half.png", png.substr(0, png.size() / 2));

    // The image was put without a query, so this also needs the server to find it by its path
    // alone.
    auto good = Fetch(server.Url("/banner.png?17"), engine::HttpKind::Image);
    ASSERT_TRUE(good->ok()) << good->error();
    ASSERT_TRUE(good->texture());
    EXPECT_EQ(good->texture()->width, 32);
    EXPECT_EQ(good->texture()->height, 32);
    EXPECT_EQ(good->texture()->rgba.size(), 32u * 32 * 4);
    EXPECT_EQ(good->text(), png);  // the received bytes stay available (the cache writes them)

    for (const char* path : {"/not-an-image.png", "/half.png"}) {
        SCOPED_TRACE(path);
        auto bad = Fetch(server.Url(path), engine::HttpKind::Image);
        EXPECT_FALSE(bad->ok());
        // The two cases fail at different stages and so with different texts; only the presence of
        // a reason is common to both.
        EXPECT_FALSE(bad->error().empty());
        ASSERT_TRUE(bad->texture());
        EXPECT_EQ(bad->texture()->width, 8);
    }
}

// Every refused image is one warning line naming the address and why, and the
// 8 x 8 error texture, whether it came from the network or from a file.
TEST_F(HttpTest, EachHostileImageIsOneLogLineAndTheErrorTexture) {
    const std::string folder = std::string(CRADLE_SOURCE_DIR) + "/tests/data/hostile-images";
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        server.Put("/" + name, ReadFile(entry.path().string()), "image/png");
        for (const std::string& url : {server.Url("/" + name + "?3"), "file://" + entry.path().string()}) {
            SCOPED_TRACE(url);
            // Counted anew for each address, since the log keeps growing through the loops and
            // only the lines of this one fetch matter.
            const size_t linesBefore = eng.platform().log.entries().size();
            auto r = Fetch(url, engine::HttpKind::Image);
            EXPECT_FALSE(r->ok());
            // rfind with start 0 can match only at the very beginning, so this tests for a prefix.
            EXPECT_EQ(r->error().rfind("Failed to decode the image: ", 0), 0u) << r->error();
            ASSERT_TRUE(r->texture());
            EXPECT_EQ(r->texture()->width, 8);
            EXPECT_EQ(r->texture()->height, 8);
            EXPECT_EQ(r->texture()->source, url);
            const auto& log = eng.platform().log.entries();
            // Fatal on purpose: back() below must not be called on an empty log, and with more
            // than one new line it would not be clear which to compare.
            ASSERT_EQ(log.size(), linesBefore + 1);
            EXPECT_EQ(log.back().level, engine::LogLevel::Warning);
            // The log line repeats the request's reason without its prefix: an error of "Failed to
            // decode the image: R" must be logged as "Http: image <url> refused: R".
            EXPECT_EQ(log.back().text, "Http: image " + url + " refused: " +
                                           r->error().substr(std::string("Failed to decode the image: ").size()));
        }
    }
}

// --- Awaiting and dropping --------------------------------------------------------

class HttpWaiter : public engine::Component {
    CRADLE_COMPONENT(HttpWaiter)
public:
    // Held in the component, not in the routine, so the test can watch the request while the
    // routine is suspended.
    HttpRequestRef request;
    // Zero stands for "not resumed yet" and is what the test's loop waits on.
    uint64_t resumedFrame = 0;
    bool doneWhenResumed = false;

    // The address is taken by value because a coroutine keeps its parameters in its own frame. A
    // reference would point at the caller's temporary string, which is gone by the time the
    // routine resumes.
    engine::Routine Await(std::string url) {
        request = engine::http().GetText(std::move(url));
        co_await *request;
        resumedFrame = engine::Time::frameCount();
        doneWhenResumed = request->done();
    }
};
CRADLE_REGISTER(HttpWaiter)
void HttpWaiter::reflect(engine::Reflection<HttpWaiter>&) {}

TEST_F(HttpTest, ARoutineResumesInTheFirstFrameAfterItsRequestIsDone) {
    server.PutSlow("/feed.json", "{}", 200);
    auto go = engine::GameObject::Create("Waiter");
    auto* waiter = go->AddComponent<HttpWaiter>();
    waiter->StartRoutine(waiter->Await(server.Url("/feed.json")));
    // Holds only if StartRoutine runs the routine at once up to its first co_await, where the
    // request has already been stored; the loop below dereferences it.
    ASSERT_TRUE(waiter->request);

    uint64_t doneFrame = 0;
    for (int i = 0; i < 3000 && waiter->resumedFrame == 0; ++i) {
        eng.Frame(1.0 / 60);
        // Looked at after every frame, including the one in which the routine resumed, because the
        // loop condition is tested only afterwards. Equal frame numbers therefore mean that the
        // request finished and the routine went on within one frame.
        if (waiter->request->done() && doneFrame == 0) doneFrame = engine::Time::frameCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(doneFrame, 0u);
    EXPECT_TRUE(waiter->doneWhenResumed);
    EXPECT_EQ(waiter->resumedFrame, doneFrame);  // polled before the routines run in a frame
}

TEST_F(HttpTest, ARequestDroppedMidTransferIsAbandonedQuietly) {
    server.PutSlow("/slow", "nobody listens", 300);
    {
        // The frame lets the transfer get under way; then the closing brace drops the test's only
        // handle while the answer is still being held back.
        auto r = engine::http().GetText(server.Url("/slow"));
        eng.Frame(1.0 / 60);
    }
    // Waits for the count of active transfers to return to zero, which shows that the dropped
    // request does not linger inside the engine.
    EXPECT_TRUE(PumpUntil(eng, [] { return engine::http().active() == 0; }));
}

TEST_F(HttpTest, ManyRequestsRunSideBySide) {
    std::vector<HttpRequestRef> requests;
    for (int i = 0; i < 20; ++i) {
        server.Put("/doc" + std::to_string(i), "body " + std::to_string(i));
        // All twenty are asked for before a frame runs, so none has finished when the last is
        // added.
        requests.push_back(engine::http().GetText(server.Url("/doc" + std::to_string(i))));
    }
    EXPECT_TRUE(PumpUntil(eng, [&] {
        for (auto& r : requests)
            if (!r->done()) return false;
        return true;
    }));
    // They may finish in whatever order; matching each body to its index shows that no answer went
    // to another request.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(requests[i]->text(), "body " + std::to_string(i));
}

}  // namespace http_test
