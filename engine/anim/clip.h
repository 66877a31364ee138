// Animation clips: keyed channels of translation, rotation or scale per joint,
// with step, linear or cubic-spline interpolation, sampled into a local pose.
// Rotations always take the short way between keys.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/anim/pose_math.h"

namespace engine::anim {

enum class ChannelPath { Translation, Rotation, Scale };
enum class Interpolation { Step, Linear, CubicSpline };

struct Channel {
    int joint = 0;
    ChannelPath path = ChannelPath::Translation;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;   // ascending
    // Per key: 3 floats (translation, scale) or 4 (rotation x, y, z, w); a cubic
    // spline key holds in-tangent, value and out-tangent in that order.
    std::vector<float> values;
};

struct Clip {
    std::string name;
    float duration = 0;  // the last key time of any channel
    std::vector<Channel> channels;
};

// Writes the clip's channels at `time` (clamped to the keys) into `pose`; joints
// the clip does not move keep what `pose` held (start it from the rest pose).
void SampleClip(const Clip& clip, float time, std::span<JointTransform> pose);

// out[i] = a[i] blended toward b[i] by t (0: a, 1: b).
void BlendPoses(std::span<const JointTransform> a, std::span<const JointTransform> b, float t,
                std::span<JointTransform> out);

}  // namespace engine::anim
