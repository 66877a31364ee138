// Frame-time percentiles of `cradle play --stats` (nearest rank) and the data
// folder `cradle play` picks from the environment.
#include "app/frame_stats.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/play.h"

namespace {

using cradle::FrameStats;

// Feeds hand-picked frame times to a FrameStats and compares the percentiles, maximum, count and
// summary line it reports, then runs pairs of environment values through UserDataDir. The expected
// values are actual samples, so interpolated percentiles would fail here.
TEST(FrameStats, PercentilesAreNearestRankOverEveryFrame) {
    FrameStats stats;
    for (int i = 100; i >= 1; --i) stats.Add(i);  // 1..100 ms, out of order
    // With samples 1 to 100, rank and value coincide: p 0.5 gives rank 0.5, rounded up to 1, and p
    // 250 is capped at the last sample, 100.
    const struct {
        double p;
        double expected;
    } cases[] = {{50, 50}, {90, 90}, {99, 99}, {100, 100}, {1, 1}, {0.5, 1}, {250, 100}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(stats.Percentile(c.p), c.expected) << "p" << c.p;
    EXPECT_DOUBLE_EQ(stats.Max(), 100);
    EXPECT_EQ(stats.count(), 100u);
}

TEST(FrameStats, OneSlowFrameShowsInTheTailOnly) {
    FrameStats stats;
    for (int i = 0; i < 199; ++i) stats.Add(2);
    stats.Add(40);
    EXPECT_DOUBLE_EQ(stats.Percentile(50), 2);
    // Of 200 samples p99 is rank 198, still a 2 ms frame; the 40 ms one sits at rank 200.
    EXPECT_DOUBLE_EQ(stats.Percentile(99), 2);
    EXPECT_DOUBLE_EQ(stats.Max(), 40);
}

TEST(FrameStats, NoFramesAndBadSamples) {
    FrameStats stats;
    EXPECT_DOUBLE_EQ(stats.Percentile(50), 0);
    EXPECT_DOUBLE_EQ(stats.Max(), 0);
    // NaN, negative and infinite times are dropped, so the summary below rests on the single 1.5
    // sample.
    stats.Add(NAN);
    stats.Add(-3);
    stats.Add(INFINITY);
    EXPECT_EQ(stats.count(), 0u);
    stats.Add(1.5);
    EXPECT_EQ(stats.Summary("logic"), "1 frames (logic): p50 1.50 ms, p90 1.50 ms, p99 1.50 ms, max 1.50 ms");
}

TEST(UserDataDir, XdgFirstThenHomeOnlyAbsolutePaths) {
    const struct {
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/x/data", "/home/p", "/x/data/cradle"},
        {nullptr, "/home/p", "/home/p/.local/share/cradle"},
        {"", "/home/p", "/home/p/.local/share/cradle"},
        {"relative/data", "/home/p", "/home/p/.local/share/cradle"},
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
    };
    // An empty first value counts as unset and a relative one falls back to home; with no absolute
    // path left the result is an empty string.
    for (const auto& c : cases)
        EXPECT_EQ(cradle::UserDataDir(c.xdg, c.home), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
}

}  // namespace
