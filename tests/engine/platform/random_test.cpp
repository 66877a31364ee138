#include "engine/platform/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace engine {
namespace {

// A mixed sequence of every kind of draw, so any change in one mapping shows.
template <class R>
std::vector<double> Draws(R& r) {
    std::vector<double> out;
    for (int i = 0; i < 300; ++i) {
        out.push_back(r.Range(0, 10));
        out.push_back(r.Range(-1000, 1000000));
        out.push_back(r.Range(-2.0f, 3.0f));
        out.push_back(r.Value());
    }
    return out;
}

// What every generator promises, whatever its source of raw draws.
template <class R>
class AnyRandomTest : public ::testing::Test {};
using Generators = ::testing::Types<Random, SmallRandom>;
TYPED_TEST_SUITE(AnyRandomTest, Generators);

TYPED_TEST(AnyRandomTest, TheSameSeedGivesTheSameSequence) {
    TypeParam a(42), b(42);
    EXPECT_EQ(Draws(a), Draws(b));
    TypeParam c(7);
    c.Seed(42);
    TypeParam d(42);
    EXPECT_EQ(Draws(c), Draws(d));
}

TYPED_TEST(AnyRandomTest, OtherSeedsGiveOtherSequences) {
    TypeParam a(1), b(2), high(1 + (uint64_t{1} << 32));
    auto first = Draws(a);
    EXPECT_NE(first, Draws(b));
    EXPECT_NE(first, Draws(high));  // the high half of the seed counts too
}

// The mapping from raw draws is ours: a seeded generator of the standard library
// fed the same way gives these exact results, on any platform.
TEST(RandomTest, DrawsFollowTheDocumentedMapping) {
    Random r(99);
    std::seed_seq seq{99u, 0u};
    std::mt19937 reference(seq);
    for (int i = 0; i < 200; ++i) {
        const uint32_t raw = static_cast<uint32_t>(reference());
        ASSERT_EQ(r.Value(), static_cast<float>(raw) / 4294967295.0f);
    }
    // A span of 10 rejects no 32-bit draw below 4294967290.
    for (int i = 0; i < 200; ++i) {
        uint32_t raw;
        do raw = static_cast<uint32_t>(reference());
        while (raw >= 4294967290u);
        ASSERT_EQ(r.Range(5, 15), 5 + static_cast<int>(raw % 10));
    }
}

// The small source is the published PCG32: its reference seeding gives the
// reference program's first outputs.
TEST(RandomTest, SmallSourceIsTheReferencePcg32) {
    Pcg32Source source;
    source.Seed(42, 54);
    std::vector<uint32_t> got;
    for (int i = 0; i < 6; ++i) got.push_back(source.Next());
    EXPECT_EQ(got, (std::vector<uint32_t>{0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e}));
}

// Pinned results: a scripted run with a seed replays exactly only while these hold.
TEST(RandomTest, SeededSequenceIsStable) {
    Random r(1);
    std::vector<int> got;
    for (int i = 0; i < 8; ++i) got.push_back(r.Range(0, 1000));
    EXPECT_EQ(got, (std::vector<int>{434, 665, 595, 724, 642, 462, 788, 731}));
}

TYPED_TEST(AnyRandomTest, IntRangeStaysInsideAndReachesEveryValue) {
    TypeParam r(3);
    std::vector<int> counts(6);
    for (int i = 0; i < 6000; ++i) {
        int v = r.Range(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 3);
        counts[static_cast<size_t>(v + 3)]++;
    }
    for (int c : counts) {
        EXPECT_GT(c, 850);  // 1000 expected; far outside only when biased or broken
        EXPECT_LT(c, 1150);
    }
}

TYPED_TEST(AnyRandomTest, IntRangeEdges) {
    TypeParam r(5);
    EXPECT_EQ(r.Range(4, 4), 4);
    EXPECT_EQ(r.Range(4, 2), 4);
    EXPECT_EQ(r.Range(7, 8), 7);
    bool negative = false, positive = false;
    for (int i = 0; i < 200; ++i) {
        int v = r.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TYPED_TEST(AnyRandomTest, FloatRangeAndValueStayInside) {
    TypeParam r(11);
    float lo = 1, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        float f = r.Range(0.1f, 0.7f);
        ASSERT_GE(f, 0.1f);
        ASSERT_LE(f, 0.7f);
    }
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
}

}  // namespace
}  // namespace engine
