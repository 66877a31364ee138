"""Flat-shaded low-poly geometry: colours, a triangle mesh with box, cylinder and
sphere parts bound to joints, and the quaternions clips are written in."""

import math

# --- Colours --------------------------------------------------------------------


def rgb(hex_colour):
    h = hex_colour.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


SKIN_LIGHT = rgb("#f2c9a0")
SKIN_MID = rgb("#d9a066")
SKIN_DARK = rgb("#8d5524")
BLACK = rgb("#1d1d1f")
WHITE = rgb("#f4f4f2")
EYE = rgb("#2b2118")
MOUTH = rgb("#b5485a")

# --- Geometry: flat-shaded triangles, each part bound rigidly to one joint -------


class Mesh:
    """Triangles with per-face normals, a colour and one joint per vertex."""

    def __init__(self):
        self.positions = []
        self.normals = []
        self.colors = []
        self.joints = []

    def tri(self, a, b, c, colour, joint):
        n = normal(a, b, c)
        for p in (a, b, c):
            self.positions.append(p)
            self.normals.append(n)
            self.colors.append(colour)
            self.joints.append(joint)

    def quad(self, a, b, c, d, colour, joint):
        self.tri(a, b, c, colour, joint)
        self.tri(a, c, d, colour, joint)

    def box(self, centre, size, colour, joint=0, top_scale=(1.0, 1.0), yaw=0.0):
        """An axis-aligned box; `top_scale` narrows its top face (a skirt, a roof)."""
        cx, cy, cz = centre
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        tx, tz = hx * top_scale[0], hz * top_scale[1]
        c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))

        def p(x, y, z):
            return (cx + x * c + z * s, cy + y, cz - x * s + z * c)

        b = [p(-hx, -hy, -hz), p(hx, -hy, -hz), p(hx, -hy, hz), p(-hx, -hy, hz)]
        t = [p(-tx, hy, -tz), p(tx, hy, -tz), p(tx, hy, tz), p(-tx, hy, tz)]
        self.quad(b[0], b[1], b[2], b[3], colour, joint)  # bottom
        self.quad(t[3], t[2], t[1], t[0], colour, joint)  # top
        self.quad(b[3], b[2], t[2], t[3], colour, joint)  # front (+z)
        self.quad(b[1], b[0], t[0], t[1], colour, joint)  # back
        self.quad(b[2], b[1], t[1], t[2], colour, joint)  # +x
        self.quad(b[0], b[3], t[3], t[0], colour, joint)  # -x
        self.fix_winding_from(len(self.positions) - 36, centre)

    def cylinder(self, centre, radius, length, colour, joint=0, axis="y", segments=10, cap=None):
        """A closed cylinder along `axis`; `cap` colours its ends differently."""
        cap = cap or colour

        def p(u, v, w):
            if axis == "y":
                return (centre[0] + u, centre[1] + w, centre[2] + v)
            if axis == "x":
                return (centre[0] + w, centre[1] + u, centre[2] + v)
            return (centre[0] + u, centre[1] + v, centre[2] + w)

        h = length / 2
        ring = [(radius * math.cos(2 * math.pi * i / segments), radius * math.sin(2 * math.pi * i / segments))
                for i in range(segments)]
        for i in range(segments):
            u0, v0 = ring[i]
            u1, v1 = ring[(i + 1) % segments]
            a, b, c, d = p(u0, v0, -h), p(u1, v1, -h), p(u1, v1, h), p(u0, v0, h)
            self.quad(a, b, c, d, colour, joint)
            self.tri(p(0, 0, h), d, c, cap, joint)
            self.tri(p(0, 0, -h), b, a, cap, joint)
        self.fix_winding_from(len(self.positions) - segments * 12, centre)

    def sphere(self, centre, radius, colour, joint=0, rings=5, segments=8, squash=(1.0, 1.0, 1.0), top_rings=None,
               stripes=None):
        """A low-poly sphere; `top_rings` keeps only that many rings from the top (a dome),
        `stripes` colours its segments in turn (a beach ball)."""
        def p(i, j):
            theta = math.pi * i / rings
            phi = 2 * math.pi * j / segments
            return (centre[0] + radius * squash[0] * math.sin(theta) * math.cos(phi),
                    centre[1] + radius * squash[1] * math.cos(theta),
                    centre[2] + radius * squash[2] * math.sin(theta) * math.sin(phi))

        start = len(self.positions)
        for i in range(rings if top_rings is None else top_rings):
            for j in range(segments):
                a, b, c, d = p(i, j), p(i + 1, j), p(i + 1, j + 1), p(i, j + 1)
                col = stripes[j % len(stripes)] if stripes else colour
                if i == 0:
                    self.tri(a, b, c, col, joint)
                elif i == rings - 1:
                    self.tri(a, b, d, col, joint)
                else:
                    self.quad(a, b, c, d, col, joint)
        self.fix_winding_from(start, centre)

    def panel(self, x0, y0, x1, y1, z, colour, joint=0):
        """A single quad in the plane z facing +Z: a painted mark, a sign's letter."""
        self.quad((x0, y0, z), (x1, y0, z), (x1, y1, z), (x0, y1, z), colour, joint)

    def floor_panel(self, x0, z0, x1, z1, y, colour, joint=0):
        """A single quad in the plane y facing up: a painted line on a floor."""
        self.quad((x0, y, z1), (x1, y, z1), (x1, y, z0), (x0, y, z0), colour, joint)

    def transform_from(self, start, pitch=0.0, yaw=0.0, roll=0.0, offset=(0.0, 0.0, 0.0)):
        """Turns every vertex from `start` on about the origin (Z, then X, then Y, in
        degrees) and moves it by `offset`: a part built at the origin, then tilted."""
        q = euler(pitch, yaw, roll)
        for k in range(start, len(self.positions)):
            p = rotate(q, self.positions[k])
            self.positions[k] = (p[0] + offset[0], p[1] + offset[1], p[2] + offset[2])
            self.normals[k] = rotate(q, self.normals[k])

    def triangles(self):
        return len(self.positions) // 3

    def fix_winding_from(self, start, centre):
        """Turns every triangle from `start` on to face away from `centre` (convex parts)."""
        for k in range(start, len(self.positions), 3):
            a, b, c = self.positions[k:k + 3]
            n = normal(a, b, c)
            mid = [(a[i] + b[i] + c[i]) / 3 - centre[i] for i in range(3)]
            if sum(n[i] * mid[i] for i in range(3)) < 0:
                self.positions[k + 1], self.positions[k + 2] = c, b
                n = normal(a, c, b)
                for q in range(3):
                    self.normals[k + q] = n


def normal(a, b, c):
    u = [b[i] - a[i] for i in range(3)]
    v = [c[i] - a[i] for i in range(3)]
    n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    length = math.sqrt(sum(x * x for x in n)) or 1.0
    return tuple(x / length for x in n)


# --- Quaternions ----------------------------------------------------------------


def quat_axis(axis, degrees):
    half = math.radians(degrees) / 2
    s = math.sin(half)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(half))


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


def rotate(q, v):
    """The vector `v` turned by the unit quaternion `q`."""
    x, y, z, w = q
    t = (2 * (y * v[2] - z * v[1]), 2 * (z * v[0] - x * v[2]), 2 * (x * v[1] - y * v[0]))
    return (v[0] + w * t[0] + y * t[2] - z * t[1], v[1] + w * t[1] + z * t[0] - x * t[2],
            v[2] + w * t[2] + x * t[1] - y * t[0])


def euler(x=0.0, y=0.0, z=0.0):
    """Degrees about Y, then X, then Z (applied Z first), as the engine reads them."""
    return quat_mul(quat_mul(quat_axis((0, 1, 0), y), quat_axis((1, 0, 0), x)), quat_axis((0, 0, 1), z))

