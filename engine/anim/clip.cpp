#include "engine/anim/clip.h"

#include <algorithm>
#include <cassert>

namespace engine::anim {

namespace {

struct Vec4 {
    float v[4];
};

// The key span holding `time`: keys k and k + 1 and the fraction between them.
struct KeySpan {
    size_t k = 0;
    float t = 0;
    bool single = true;  // before the first or after the last key: key k alone
};

KeySpan Locate(const std::vector<float>& times, float time) {
    const size_t n = times.size();
    if (n == 0 || time <= times[0]) return {0, 0, true};
    if (time >= times[n - 1]) return {n - 1, 0, true};
    const size_t hi = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
    const size_t k = hi - 1;
    const float span = times[hi] - times[k];
    return {k, span > 0 ? (time - times[k]) / span : 0, false};
}

Vec4 Read(const Channel& c, size_t key, size_t width, size_t part) {
    const size_t stride = c.interpolation == Interpolation::CubicSpline ? width * 3 : width;
    const float* p = &c.values[key * stride + part * width];
    Vec4 out{{0, 0, 0, 0}};
    for (size_t i = 0; i < width; ++i) out.v[i] = p[i];
    return out;
}

Vec4 SampleChannel(const Channel& c, float time, size_t width) {
    const size_t valuePart = c.interpolation == Interpolation::CubicSpline ? 1 : 0;
    const KeySpan s = Locate(c.times, time);
    if (s.single || c.interpolation == Interpolation::Step) return Read(c, s.k, width, valuePart);
    Vec4 out{{0, 0, 0, 0}};
    if (c.interpolation == Interpolation::Linear) {
        Vec4 a = Read(c, s.k, width, 0), b = Read(c, s.k + 1, width, 0);
        if (width == 4) {
            const Quat q = Slerp({a.v[0], a.v[1], a.v[2], a.v[3]}, {b.v[0], b.v[1], b.v[2], b.v[3]}, s.t);
            return {{q.x, q.y, q.z, q.w}};
        }
        for (size_t i = 0; i < width; ++i) out.v[i] = a.v[i] + (b.v[i] - a.v[i]) * s.t;
        return out;
    }
    // Cubic Hermite spline: tangents are scaled by the key span.
    const float dt = c.times[s.k + 1] - c.times[s.k];
    const float t = s.t, t2 = t * t, t3 = t2 * t;
    const float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    const Vec4 p0 = Read(c, s.k, width, 1), m0 = Read(c, s.k, width, 2);
    const Vec4 p1 = Read(c, s.k + 1, width, 1), m1 = Read(c, s.k + 1, width, 0);
    for (size_t i = 0; i < width; ++i)
        out.v[i] = h00 * p0.v[i] + h10 * dt * m0.v[i] + h01 * p1.v[i] + h11 * dt * m1.v[i];
    return out;
}

}  // namespace

void SampleClip(const Clip& clip, float time, std::span<JointTransform> pose) {
    for (const Channel& c : clip.channels) {
        if (c.times.empty() || static_cast<size_t>(c.joint) >= pose.size()) continue;
        JointTransform& j = pose[static_cast<size_t>(c.joint)];
        switch (c.path) {
            case ChannelPath::Translation: {
                const Vec4 v = SampleChannel(c, time, 3);
                j.translation = {v.v[0], v.v[1], v.v[2]};
                break;
            }
            case ChannelPath::Scale: {
                const Vec4 v = SampleChannel(c, time, 3);
                j.scale = {v.v[0], v.v[1], v.v[2]};
                break;
            }
            case ChannelPath::Rotation: {
                const Vec4 v = SampleChannel(c, time, 4);
                j.rotation = Normalize({v.v[0], v.v[1], v.v[2], v.v[3]});
                break;
            }
        }
    }
}

void BlendPoses(std::span<const JointTransform> a, std::span<const JointTransform> b, float t,
                std::span<JointTransform> out) {
    assert(a.size() == b.size() && out.size() >= a.size());
    for (size_t i = 0; i < a.size(); ++i) out[i] = Blend(a[i], b[i], t);
}

}  // namespace engine::anim
