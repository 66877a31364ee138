// Clip sampling at and between keys for each interpolation, rotations the short
// way, and pose blending.
#include <gtest/gtest.h>

#include "engine/anim/clip.h"

namespace {

using namespace engine;
using namespace engine::anim;

Clip OneChannel(ChannelPath path, Interpolation interp, std::vector<float> times, std::vector<float> values) {
    Clip c;
    c.channels.push_back({0, path, interp, std::move(times), std::move(values)});
    c.duration = c.channels[0].times.back();
    return c;
}

float SampleX(const Clip& c, float t) {
    std::vector<JointTransform> pose(1);
    SampleClip(c, t, pose);
    return pose[0].translation.x;
}

struct SampleCase {
    Interpolation interp;
    float time;
    float x;
};

TEST(ClipSampling, TranslationAtAndBetweenKeys) {
    // Keys x = 0 at t 0, x = 10 at t 1, x = 20 at t 3.
    const std::vector<float> times = {0, 1, 3};
    const Clip step = OneChannel(ChannelPath::Translation, Interpolation::Step, times, {0, 0, 0, 10, 0, 0, 20, 0, 0});
    const Clip linear = OneChannel(ChannelPath::Translation, Interpolation::Linear, times, {0, 0, 0, 10, 0, 0, 20, 0, 0});
    // Cubic: zero tangents, except an out-tangent of 30 / s on the first key.
    const Clip cubic = OneChannel(ChannelPath::Translation, Interpolation::CubicSpline, times,
                                  {0, 0, 0, 0, 0, 0, 30, 0, 0,    //
                                   0, 0, 0, 10, 0, 0, 0, 0, 0,    //
                                   0, 0, 0, 20, 0, 0, 0, 0, 0});
    const SampleCase cases[] = {
        {Interpolation::Step, 0, 0},      {Interpolation::Step, 0.99f, 0},  {Interpolation::Step, 1, 10},
        {Interpolation::Step, 2.9f, 10},  {Interpolation::Step, 3, 20},     {Interpolation::Step, 9, 20},
        {Interpolation::Linear, -1, 0},   {Interpolation::Linear, 0.5f, 5}, {Interpolation::Linear, 1, 10},
        {Interpolation::Linear, 2, 15},   {Interpolation::Linear, 5, 20},
        {Interpolation::CubicSpline, 0, 0}, {Interpolation::CubicSpline, 1, 10}, {Interpolation::CubicSpline, 3, 20},
        // Midway: h00 0 + h10 (1/8) * 1 s * 30 + h01 (1/2) * 10 = 8.75.
        {Interpolation::CubicSpline, 0.5f, 8.75f},
        // Midway on the second span, zero tangents: the plain average.
        {Interpolation::CubicSpline, 2, 15},
    };
    for (const auto& c : cases) {
        const Clip& clip = c.interp == Interpolation::Step ? step : c.interp == Interpolation::Linear ? linear : cubic;
        EXPECT_NEAR(SampleX(clip, c.time), c.x, 1e-4f) << "interpolation " << static_cast<int>(c.interp) << " at " << c.time;
    }
}

TEST(ClipSampling, RotationTakesTheShortWay) {
    // From 170 to -170 degrees about Y: the short way passes 180, not 0. The second
    // key is stored with the opposite sign, as exporters often write it.
    const Quat a = Quat::AxisAngle({0, 1, 0}, 170);
    Quat b = Quat::AxisAngle({0, 1, 0}, -170);
    b = {-b.x, -b.y, -b.z, -b.w};
    for (Interpolation interp : {Interpolation::Linear}) {
        const Clip c = OneChannel(ChannelPath::Rotation, interp, {0, 1}, {a.x, a.y, a.z, a.w, b.x, b.y, b.z, b.w});
        std::vector<JointTransform> pose(1);
        SampleClip(c, 0.5f, pose);
        const Vec3 forward = pose[0].rotation.Rotate({0, 0, 1});
        EXPECT_NEAR(forward.z, -1, 1e-4f);  // facing back: half a turn
    }
    // Blending two poses also goes the short way.
    JointTransform p, q;
    p.rotation = Quat::AxisAngle({0, 1, 0}, 170);
    q.rotation = Quat::AxisAngle({0, 1, 0}, 190);
    q.rotation = {-q.rotation.x, -q.rotation.y, -q.rotation.z, -q.rotation.w};
    const JointTransform mid = Blend(p, q, 0.5f);
    EXPECT_NEAR(mid.rotation.Rotate({0, 0, 1}).z, -1, 1e-4f);
}

TEST(ClipSampling, LeavesJointsItDoesNotMove) {
    const Clip c = OneChannel(ChannelPath::Scale, Interpolation::Linear, {0, 1}, {1, 1, 1, 3, 3, 3});
    std::vector<JointTransform> pose(2);
    pose[0].translation = {5, 0, 0};
    pose[1].translation = {0, 7, 0};
    SampleClip(c, 0.5f, pose);
    EXPECT_FLOAT_EQ(pose[0].scale.x, 2);
    EXPECT_FLOAT_EQ(pose[0].translation.x, 5);
    EXPECT_FLOAT_EQ(pose[1].translation.y, 7);
}

}  // namespace
