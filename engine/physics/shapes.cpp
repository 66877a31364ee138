/*
 * Decides whether world-space shapes overlap, where a ray enters a 3D shape, and which
 * axis-aligned bounds enclose a shape. The variant overloads dispatch to the overload for the
 * concrete types, which widens its input to double and compares against a tolerance that grows
 * with the numbers involved. The bounds tests use a wider pad, so they can run first as a cheap
 * rejection. Negative radii count as zero and negative half extents by their size. The polygon
 * tests assume convex corners in order, which the validity test at the end establishes.
 */
#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The tests run in double: float inputs multiply exactly, so shapes placed to touch
// exactly still touch. The slack is relative to the size of the numbers involved.
constexpr double kSlack = 1e-6;
// Added to the absolute rotation terms of the box test so that the cross-product
// axes of nearly parallel edges (almost zero vectors) never report a false gap.
constexpr double kParallel = 1e-6;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPiD = 3.141592653589793;

// The added 1 keeps a floor of 1e-6 for shapes near the origin; a magnitude of 999 gives 1e-3.
double Tolerance(double magnitude) { return kSlack * (1.0 + magnitude); }

struct D3 {
    double x = 0, y = 0, z = 0;
};
D3 ToD(Vec3 v) { return {v.x, v.y, v.z}; }
D3 Sub(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Len(D3 v) { return std::sqrt(Dot(v, v)); }

struct D2 {
    double x = 0, y = 0;
};
D2 ToD(Vec2 v) { return {v.x, v.y}; }
D2 Sub(D2 a, D2 b) { return {a.x - b.x, a.y - b.y}; }
double Dot(D2 a, D2 b) { return a.x * b.x + a.y * b.y; }
double Cross(D2 a, D2 b) { return a.x * b.y - a.y * b.x; }
double Len(D2 v) { return std::sqrt(Dot(v, v)); }

// The box's local axes in world space: the columns of its rotation matrix. The
// quaternion is normalised first, so a slightly drifted rotation stays a rotation.
void Axes(const Quat& q, D3 out[3]) {
    double x = q.x, y = q.y, z = q.z, w = q.w;
    const double n = std::sqrt(x * x + y * y + z * z + w * w);
    // A zero quaternion cannot be normalised, so it is taken as no rotation instead of dividing by
    // zero.
    if (n == 0) {
        out[0] = {1, 0, 0};
        out[1] = {0, 1, 0};
        out[2] = {0, 0, 1};
        return;
    }
    x /= n, y /= n, z /= n, w /= n;
    out[0] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)};
    out[1] = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
    out[2] = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
}

void HalfExtents(const OrientedBox& b, double out[3]) {
    out[0] = std::fabs(double(b.halfExtents.x));
    out[1] = std::fabs(double(b.halfExtents.y));
    out[2] = std::fabs(double(b.halfExtents.z));
}

struct Interval {
    double min, max;
};

// Reads the first point before looping, so the list must not be empty; the polygon overlap test
// returns early for empty ones.
Interval Project(const std::vector<D2>& pts, D2 axis) {
    Interval r{Dot(pts[0], axis), Dot(pts[0], axis)};
    for (size_t i = 1; i < pts.size(); ++i) {
        const double d = Dot(pts[i], axis);
        r.min = std::min(r.min, d);
        r.max = std::max(r.max, d);
    }
    return r;
}

// Twice the area by the shoelace sum, positive when the corners run counter-clockwise. The unit
// square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2. The modulo closes the outline from
// the last corner to the first.
double SignedArea2(const std::vector<D2>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) a += Cross(p[i], p[(i + 1) % p.size()]);
    return a;
}

double Magnitude(const std::vector<D2>& p) {
    double m = 0;
    for (const auto& v : p) m = std::max({m, std::fabs(v.x), std::fabs(v.y)});
    return m;
}

// A polygon of (nearly) no area is a point or a segment: its edge normals alone do
// not bound it, so its edge directions and the coordinate axes are tried as well.
bool IsFlat(const std::vector<D2>& p, double magnitude) {
    // Area grows with the square of length, so the limit is scaled twice: at magnitude 9 it is
    // 1e-6 * 10 * 10 = 1e-4.
    return std::fabs(SignedArea2(p)) <= kSlack * (1.0 + magnitude) * (1.0 + magnitude);
}

bool SeparatedOn(const std::vector<D2>& a, const std::vector<D2>& b, D2 axis, double tol) {
    const Interval ia = Project(a, axis), ib = Project(b, axis);
    // Both orders are tried because either shape may lie first along the axis. Intervals [0, 1]
    // and [1, 2] have a gap of 0 and so are not separated.
    return ib.min - ia.max > tol || ia.min - ib.max > tol;
}

// Whether one of `src`'s candidate axes separates `a` from `b`.
bool AnyAxisSeparates(const std::vector<D2>& src, const std::vector<D2>& a, const std::vector<D2>& b,
                      double tol, double magnitude) {
    const bool flat = src.size() < 3 || IsFlat(src, magnitude);
    for (size_t i = 0; i < src.size(); ++i) {
        const D2 e = Sub(src[(i + 1) % src.size()], src[i]);
        const double len = Len(e);
        // A repeated point, or a single-point polygon whose only edge leads back to itself, has no
        // direction to normalise.
        if (len == 0) continue;
        // Dividing by the length makes the projected gap a true distance, which is what the
        // tolerance is measured in. The sign of the normal does not matter, so either winding
        // works.
        if (SeparatedOn(a, b, {-e.y / len, e.x / len}, tol)) return true;
        if (flat && SeparatedOn(a, b, {e.x / len, e.y / len}, tol)) return true;
    }
    // For a single point these are the only axes it contributes, as its one edge was skipped
    // above.
    if (flat && (SeparatedOn(a, b, {1, 0}, tol) || SeparatedOn(a, b, {0, 1}, tol))) return true;
    return false;
}

std::vector<D2> ToD(const ConvexPolygon& p) {
    std::vector<D2> r;
    r.reserve(p.points.size());
    for (auto v : p.points) r.push_back(ToD(v));
    return r;
}

// Projects the point onto the line and clamps to the segment's ends. For (7,4) and the segment
// (0,0) to (4,0), t = 28 / 16 = 1.75 becomes 1, and the distance to (4,0) is 5. A segment of zero
// length gives the distance to that point.
double SegmentDistance(D2 p, D2 a, D2 b) {
    const D2 ab = Sub(b, a), ap = Sub(p, a);
    const double len2 = Dot(ab, ab);
    double t = len2 > 0 ? Dot(ap, ab) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return Len(Sub(ap, {ab.x * t, ab.y * t}));
}

}  // namespace

// --- 3D ---------------------------------------------------------------------------

bool Overlaps(const OrientedBox& a, const OrientedBox& b) {
    D3 ua[3], ub[3];
    Axes(a.rotation, ua);
    Axes(b.rotation, ub);
    double ea[3], eb[3];
    HalfExtents(a, ea);
    HalfExtents(b, eb);

    double r[3][3], ar[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // B's axis j expressed in A's frame. The absolute values turn half extents into a
            // projected radius in the tests below.
            r[i][j] = Dot(ua[i], ub[j]);
            ar[i][j] = std::fabs(r[i][j]) + kParallel;
        }
    const D3 d = Sub(ToD(b.center), ToD(a.center));
    const double t[3] = {Dot(d, ua[0]), Dot(d, ua[1]), Dot(d, ua[2])};
    const double tol = Tolerance(Len(d) + ea[0] + ea[1] + ea[2] + eb[0] + eb[1] + eb[2]);

    // A's face normals.
    for (int i = 0; i < 3; ++i) {
        // Half the width of B as seen along A's axis i. With B a cube of half extent 0.5 turned 45
        // degrees about A's z axis, this is about 0.707 along x; if A has half extent 0.5, the two
        // separate there beyond a centre distance of about 1.207.
        const double rb = eb[0] * ar[i][0] + eb[1] * ar[i][1] + eb[2] * ar[i][2];
        if (std::fabs(t[i]) > ea[i] + rb + tol) return false;
    }
    // B's face normals.
    for (int j = 0; j < 3; ++j) {
        const double ra = ea[0] * ar[0][j] + ea[1] * ar[1][j] + ea[2] * ar[2][j];
        // The centre offset is already in A's frame, so its dot product with column j gives the
        // offset along B's axis j.
        const double dist = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(dist) > ra + eb[j] + tol) return false;
    }
    // The nine edge-by-edge axes A_i x B_j.
    for (int i = 0; i < 3; ++i) {
        // The cross product with A's axis i has no part along that axis, so only A's other two
        // extents and offsets enter; the same holds for B and j. The axis is not normalised. For
        // parallel edges both terms of the distance are almost zero, so such an axis reports no
        // gap.
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const double ra = ea[i1] * ar[i2][j] + ea[i2] * ar[i1][j];
            const double rb = eb[j1] * ar[i][j2] + eb[j2] * ar[i][j1];
            const double dist = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(dist) > ra + rb + tol) return false;
        }
    }
    // Convex boxes that no face normal or edge pair separates must intersect.
    return true;
}

bool Overlaps(const Sphere& a, const Sphere& b) {
    const double ra = std::max(0.0, double(a.radius)), rb = std::max(0.0, double(b.radius));
    const double dist = Len(Sub(ToD(b.center), ToD(a.center)));
    return dist <= ra + rb + Tolerance(dist + ra + rb);
}

bool Overlaps(const Sphere& s, const OrientedBox& b) {
    D3 u[3];
    Axes(b.rotation, u);
    double e[3];
    HalfExtents(b, e);
    const D3 d = Sub(ToD(s.center), ToD(b.center));
    double gap2 = 0;
    for (int i = 0; i < 3; ++i) {
        const double local = Dot(d, u[i]);
        // Only the part of the centre beyond a face adds to the gap, so a centre inside the box
        // has gap 0. With half extents 1 and a local centre of (4, 5, 0), the excesses are 3, 4
        // and -1; the gap is 5, and a radius of 5 just touches.
        const double outside = std::fabs(local) - e[i];
        if (outside > 0) gap2 += outside * outside;
    }
    const double r = std::max(0.0, double(s.radius));
    return std::sqrt(gap2) <= r + Tolerance(Len(d) + r + e[0] + e[1] + e[2]);
}

bool Overlaps(const Shape3D& a, const Shape3D& b) {
    // A type added to the variant needs an overload for each pairing, in both orders. Without one
    // its arguments would convert back to Shape3D and this function would call itself endlessly.
    return std::visit([](const auto& x, const auto& y) { return Overlaps(x, y); }, a, b);
}

// Clips the ray against the three pairs of faces, keeping the latest entry and the earliest exit;
// the ray misses once the exit comes before the entry. From x = -5 along +x towards a centred box
// of half extent 1, entry is 4 and exit 6. The output distance is written only on a hit.
bool RayEnters(const OrientedBox& b, Vec3 origin, Vec3 dir, float maxDistance, float& distance) {
    D3 axes[3];
    Axes(b.rotation, axes);
    double half[3];
    HalfExtents(b, half);
    const D3 rel = Sub(ToD(origin), ToD(b.center)), d = ToD(dir);
    double enter = -INFINITY, leave = INFINITY;
    bool inside = true;
    for (int a = 0; a < 3; ++a) {
        const double o = Dot(rel, axes[a]), v = Dot(d, axes[a]);
        // The comparison is strict, so an origin exactly on a face is not inside, and a ray
        // pointing inwards from there enters at distance 0.
        inside = inside && std::fabs(o) < half[a];
        // Dividing by a direction component this small would give huge or undefined distances, so
        // the slab is decided by position alone.
        if (std::fabs(v) < 1e-12) {
            if (std::fabs(o) > half[a]) return false;  // parallel to this slab and outside it
            continue;
        }
        double t1 = (-half[a] - o) / v, t2 = (half[a] - o) / v;
        if (t1 > t2) std::swap(t1, t2);
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
        if (leave < enter) return false;
    }
    if (inside || enter < 0 || enter > maxDistance) return false;
    distance = static_cast<float>(enter);
    return true;
}

bool RayEnters(const Sphere& s, Vec3 origin, Vec3 dir, float maxDistance, float& distance) {
    const D3 m = Sub(ToD(origin), ToD(s.center)), d = ToD(dir);
    const double r = std::max(0.0f, s.radius);
    // Terms of t*t + 2*b*t + c = 0, which holds only for a unit direction. From (-5,0,0) along +x
    // to a unit sphere at the origin, b = -5 and c = 24, so the discriminant is 1 and the nearer
    // root is 5 - 1 = 4.
    const double b = Dot(m, d), c = Dot(m, m) - r * r;
    // Unlike the box test, an origin exactly on the surface counts as inside here.
    if (c <= 0 || b > 0) return false;  // inside, or heading away
    const double disc = b * b - c;
    if (disc < 0) return false;
    const double t = -b - std::sqrt(disc);
    if (t > maxDistance) return false;
    distance = static_cast<float>(std::max(0.0, t));
    return true;
}

bool RayEnters(const Shape3D& shape, Vec3 origin, Vec3 dir, float maxDistance, float& distance) {
    return std::visit([&](const auto& s) { return RayEnters(s, origin, dir, maxDistance, distance); }, shape);
}

Bounds3 BoundsOf(const OrientedBox& b) {
    D3 u[3];
    Axes(b.rotation, u);
    double e[3];
    HalfExtents(b, e);
    // Each rotated axis adds its share of the extent along world x. A box of half extents 1 turned
    // 45 degrees about z reaches about 0.707 + 0.707 = 1.414.
    const double hx = std::fabs(u[0].x) * e[0] + std::fabs(u[1].x) * e[1] + std::fabs(u[2].x) * e[2];
    const double hy = std::fabs(u[0].y) * e[0] + std::fabs(u[1].y) * e[1] + std::fabs(u[2].y) * e[2];
    const double hz = std::fabs(u[0].z) * e[0] + std::fabs(u[1].z) * e[1] + std::fabs(u[2].z) * e[2];
    const Vec3 h{float(hx), float(hy), float(hz)};
    return {b.center - h, b.center + h};
}

Bounds3 BoundsOf(const Sphere& s) {
    const float r = std::max(0.0f, s.radius);
    return {s.center - Vec3{r, r, r}, s.center + Vec3{r, r, r}};
}

Bounds3 BoundsOf(const Shape3D& s) {
    return std::visit([](const auto& x) { return BoundsOf(x); }, s);
}

bool Overlaps(const Bounds3& a, const Bounds3& b) {
    // Padded so that the rejection never turns away a pair the exact test would keep.
    auto apart = [](float aMin, float aMax, float bMin, float bMax) {
        // Worked out separately for each axis from its largest coordinate: 99 gives a pad of 1e-3.
        const double pad = 1e-5 * (1.0 + std::max({std::fabs(aMin), std::fabs(aMax), std::fabs(bMin), std::fabs(bMax)}));
        return double(bMin) - aMax > pad || double(aMin) - bMax > pad;
    };
    return !apart(a.min.x, a.max.x, b.min.x, b.max.x) && !apart(a.min.y, a.max.y, b.min.y, b.max.y) &&
           !apart(a.min.z, a.max.z, b.min.z, b.max.z);
}

// --- 2D ---------------------------------------------------------------------------

bool Overlaps(const ConvexPolygon& a, const ConvexPolygon& b) {
    if (a.points.empty() || b.points.empty()) return false;
    const std::vector<D2> pa = ToD(a), pb = ToD(b);
    // Both passes share one magnitude, so the tolerance does not depend on which polygon supplies
    // the axes.
    const double magnitude = std::max(Magnitude(pa), Magnitude(pb));
    const double tol = Tolerance(magnitude);
    return !AnyAxisSeparates(pa, pa, pb, tol, magnitude) && !AnyAxisSeparates(pb, pa, pb, tol, magnitude);
}

bool Overlaps(const Circle& c, const ConvexPolygon& p) {
    if (p.points.empty()) return false;
    const std::vector<D2> pts = ToD(p);
    const D2 center = ToD(c.center);
    const double r = std::max(0.0, double(c.radius));
    const double magnitude = std::max({Magnitude(pts), std::fabs(center.x), std::fabs(center.y), r});
    const double tol = Tolerance(magnitude);

    // The centre inside the polygon: on the same side of every edge.
    if (pts.size() >= 3 && !IsFlat(pts, magnitude)) {
        bool anyLeft = false, anyRight = false;
        for (size_t i = 0; i < pts.size(); ++i) {
            // The sign tells which side of the edge the centre is on. A centre on an edge's line
            // gives 0 and sets neither flag, so the boundary counts as inside, and either winding
            // is accepted.
            const double side = Cross(Sub(pts[(i + 1) % pts.size()], pts[i]), Sub(center, pts[i]));
            if (side > 0) anyLeft = true;
            if (side < 0) anyRight = true;
        }
        if (!(anyLeft && anyRight)) return true;
    }
    double best = SegmentDistance(center, pts[0], pts[0]);
    for (size_t i = 0; i < pts.size(); ++i)
        best = std::min(best, SegmentDistance(center, pts[i], pts[(i + 1) % pts.size()]));
    return best <= r + tol;
}

bool Overlaps(const Circle& a, const Circle& b) {
    const double ra = std::max(0.0, double(a.radius)), rb = std::max(0.0, double(b.radius));
    const double dist = Len(Sub(ToD(b.center), ToD(a.center)));
    return dist <= ra + rb + Tolerance(dist + ra + rb);
}

bool Overlaps(const Shape2D& a, const Shape2D& b) {
    return std::visit([](const auto& x, const auto& y) { return Overlaps(x, y); }, a, b);
}

Bounds2 BoundsOf(const ConvexPolygon& p) {
    // The flag is needed because zero corners alone would read as a point at the origin.
    if (p.points.empty()) return {{}, {}, true};
    Bounds2 r{p.points[0], p.points[0]};
    for (auto v : p.points) {
        r.min = {std::min(r.min.x, v.x), std::min(r.min.y, v.y)};
        r.max = {std::max(r.max.x, v.x), std::max(r.max.y, v.y)};
    }
    return r;
}

Bounds2 BoundsOf(const Circle& c) {
    const float r = std::max(0.0f, c.radius);
    return {c.center - Vec2{r, r}, c.center + Vec2{r, r}};
}

Bounds2 BoundsOf(const Shape2D& s) {
    return std::visit([](const auto& x) { return BoundsOf(x); }, s);
}

bool Overlaps(const Bounds2& a, const Bounds2& b) {
    if (a.empty || b.empty) return false;
    auto apart = [](float aMin, float aMax, float bMin, float bMax) {
        const double pad = 1e-5 * (1.0 + std::max({std::fabs(aMin), std::fabs(aMax), std::fabs(bMin), std::fabs(bMax)}));
        return double(bMin) - aMax > pad || double(aMin) - bMax > pad;
    };
    return !apart(a.min.x, a.max.x, b.min.x, b.max.x) && !apart(a.min.y, a.max.y, b.min.y, b.max.y);
}

// Adds up the signed turn at each corner and requires one direction and a total of one full
// circle. A square turns 4 * 90 = 360 degrees; a five-pointed star turns 5 * 144 = 720 and is
// refused although its turns all agree.
bool IsConvexPolygon(std::span<const Vec2> points) {
    const size_t n = points.size();
    if (n < 3) return false;
    constexpr double kStraight = 1e-9;  // turns below this (radians) are straight on
    double total = 0;
    int sign = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
        const D2 a = ToD(points[i]), b = ToD(points[(i + 1) % n]), c = ToD(points[(i + 2) % n]);
        const D2 e1 = Sub(b, a), e2 = Sub(c, b);
        // Indices wrap around, so a list that repeats its first corner at the end to close the
        // outline is refused too.
        if (Len(e1) == 0 || Len(e2) == 0) return false;  // a repeated point
        const double turn = std::atan2(Cross(e1, e2), Dot(e1, e2));
        if (std::fabs(turn) > kPiD - kStraight) return false;  // the outline doubles back
        total += turn;
        // Extra points along a straight side are allowed; they add to the total but do not fix or
        // contradict the turning direction.
        if (std::fabs(turn) <= kStraight) continue;
        const int s = turn > 0 ? 1 : -1;
        if (sign == 0) sign = s;
        else if (s != sign) return false;
    }
    // Once around: a star whose corners all turn one way goes around twice.
    return std::fabs(std::fabs(total) - kTwoPi) < 1e-6;
}

}  // namespace engine
