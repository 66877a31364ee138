/*
 * Checks that a Platform built from an EngineConfig and a TimeState wires its services together.
 * The data directory decides whether files, prefs and log reach the disk. The TimeState is shared
 * with the test, which changes its fields after construction to play the frame loop; journal
 * stamps and the clock must follow. The last test goes through an Engine, whose platform is what
 * the free functions return.
 */
#include "engine/platform/platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>

#include "engine/core/engine.h"
#include "tests/engine/platform/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// An empty data directory gives a platform without a file service and with prefs held in memory,
// so tests that pass none leave nothing behind.
EngineConfig Quiet(std::string dataDir = "") {
    EngineConfig c;
    c.dataDir = std::move(dataDir);
    c.logToStderr = false;
    return c;
}

TEST(PlatformTest, ServicesLiveInTheDataDirectory) {
    testing::TempDir dir;
    const std::string data = dir / "data";
    TimeState time;
    {
        Platform p(Quiet(data), time);
        ASSERT_NE(p.files, nullptr);
        EXPECT_EQ(p.files->dataDir(), data);
        EXPECT_EQ(p.prefs.path(), (fs::path(data) / "prefs.sqlite").string());
        p.prefs.SetInt("kept", 9);
        p.log.Write(LogLevel::Log, "hello");
        EXPECT_EQ(testing::ReadFile((fs::path(data) / "log.txt").string()), "[log] hello\n");
    }
    // The first platform is gone by now, so the 9 can only come from the prefs file in the shared
    // data directory.
    Platform again(Quiet(data), time);
    EXPECT_EQ(again.prefs.GetInt("kept"), 9);
}

TEST(PlatformTest, WithoutADataDirectoryNothingIsWritten) {
    TimeState time;
    Platform p(Quiet(), time);
    EXPECT_EQ(p.files, nullptr);
    EXPECT_TRUE(p.prefs.path().empty());
    p.prefs.SetInt("a", 1);
    EXPECT_EQ(p.prefs.GetInt("a"), 1);
}

// Everything that is listed for the driver carries the frame and real time of the
// moment, and one sequence runs through the log and the opened URLs.
TEST(PlatformTest, StampsFollowTheFrameLoopsTime) {
    TimeState time;
    Platform p(Quiet(), time);
    time.frameCount = 12;
    time.unscaledTime = 0.2;
    p.log.Write(LogLevel::Log, "a");
    std::vector<std::string> handled;
    p.app.SetUrlHandler([&](const std::string& url) { handled.push_back(url); });
    time.frameCount = 13;
    p.app.OpenURL("https://store.example/x");
    ASSERT_EQ(p.app.openedUrls().size(), 1u);
    const OpenedUrl& u = p.app.openedUrls()[0];
    EXPECT_EQ(u.url, "https://store.example/x");
    // The log line was written at frame 12 and the URL opened at 13, while the real time stayed
    // 0.2. The stamp is therefore taken when the URL is opened.
    EXPECT_EQ(u.stamp.frame, 13u);
    EXPECT_EQ(u.stamp.realtime, 0.2);
    EXPECT_EQ(u.stamp.seq, p.log.entries().back().stamp.seq + 1);
    EXPECT_EQ(handled, std::vector<std::string>{"https://store.example/x"});
}

TEST(PlatformTest, TheClockStartsAtTheConfiguredTimeAndRunsWithRealTime) {
    TimeState time;
    // A start other than zero shows that the clock counts from the moment the platform is built:
    // 63 - 3 = 60 seconds later it reads 10:01:00.
    time.unscaledTime = 3;
    EngineConfig c = Quiet();
    c.clock = "2026-12-22T10:00:00";
    Platform p(c, time);
    EXPECT_EQ(p.clock.Now().ToString(), "2026-12-22T10:00:00");
    time.unscaledTime = 63;
    EXPECT_EQ(p.clock.Now().ToString(), "2026-12-22T10:01:00");
    EXPECT_TRUE(p.log.entries().empty());
}

TEST(PlatformTest, ABadClockIsLoggedAndMachineTimeUsed) {
    TimeState time;
    EngineConfig c = Quiet();
    // 2026 is not a leap year, so this date is well formed but does not exist.
    c.clock = "2026-02-29T10:00:00";
    Platform p(c, time);
    ASSERT_EQ(p.log.entries().size(), 1u);
    EXPECT_EQ(p.log.entries()[0].level, LogLevel::Error);
    EXPECT_NE(p.log.entries()[0].text.find("2026-02-29T10:00:00"), std::string::npos);
    time_t raw = ::time(nullptr);
    tm local{};
    localtime_r(&raw, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
    DateTime machine = DateTime::FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                           local.tm_min, local.tm_sec);
    // The two times are read at slightly different moments, so they are compared with a tolerance
    // of five seconds in either direction.
    EXPECT_LT(std::abs(p.clock.Now().SecondsSince(machine)), 5.0);
}

TEST(PlatformTest, TheSeedFixesTheDraws) {
    TimeState time;
    EngineConfig c = Quiet();
    c.seed = 77;
    Platform a(c, time), b(c, time);
    // Each generator has its own state. One draw from each per round keeps all three in step, and
    // the plain Random shows that the platform takes no draws of its own beforehand.
    Random reference(77);
    for (int i = 0; i < 20; ++i) {
        int v = a.random.Range(0, 1000);
        EXPECT_EQ(v, b.random.Range(0, 1000));
        EXPECT_EQ(v, reference.Range(0, 1000));
    }
}

TEST(PlatformTest, DeviceAndAppComeFromTheConfig) {
    TimeState time;
    EngineConfig c = Quiet();
    c.device.memoryMB = 1024;
    c.device.installedPackages = {"com.a"};
    c.app.identifier = "com.other";
    Platform p(c, time);
    EXPECT_EQ(p.device.memoryMB(), 1024);
    EXPECT_EQ(p.device.installedPackages(), std::vector<std::string>{"com.a"});
    EXPECT_EQ(p.app.identifier(), "com.other");
}

TEST(PlatformTest, ShortcutsAndFreeLogReachTheCurrentEngine) {
    Engine engine(Quiet());
    Platform& p = engine.platform();
    // Addresses are compared, since equal values would not prove that the shortcuts return the
    // platform's own objects.
    EXPECT_EQ(&prefs(), &p.prefs);
    EXPECT_EQ(&clock(), &p.clock);
    EXPECT_EQ(&device(), &p.device);
    EXPECT_EQ(&app(), &p.app);
    EXPECT_EQ(&random(), &p.random);
    EXPECT_EQ(&journal(), &p.journal);
    // Quiet() sets no data directory, so there is no file service to return.
    EXPECT_EQ(files(), nullptr);
    LogWarning("through the engine");
    ASSERT_FALSE(p.log.entries().empty());
    EXPECT_EQ(p.log.entries().back().text, "through the engine");
    EXPECT_EQ(p.log.entries().back().level, LogLevel::Warning);
}

}  // namespace
}  // namespace engine
