"""The family's cat: a small four-legged skeleton, a tabby body skinned to it
(one joint a vertex) and its clips idle, walk and eat (head down in a bowl that
stands in front of its nose). Facing +Z in the engine, its right is +X."""

from modelkit.mesh import WHITE, Mesh, rgb
from modelkit.rig import rig_file

JOINTS = ["root", "body", "head", "tail", "tail.tip", "leg.FL", "leg.FR", "leg.BL", "leg.BR"]
PARENT = {"body": "root", "head": "body", "tail": "body", "tail.tip": "tail",
          "leg.FL": "body", "leg.FR": "body", "leg.BL": "body", "leg.BR": "body"}
OFFSETS = {"root": (0, 0, 0), "body": (0, 0.2, 0), "head": (0, 0.06, 0.17), "tail": (0, 0.03, -0.17),
           "tail.tip": (0, 0.12, -0.06),
           "leg.FL": (-0.055, -0.04, 0.13), "leg.FR": (0.055, -0.04, 0.13),
           "leg.BL": (-0.055, -0.04, -0.13), "leg.BR": (0.055, -0.04, -0.13)}
J = {name: i for i, name in enumerate(JOINTS)}

FUR = rgb("#e8923a")
STRIPE = rgb("#b8621e")
PINK = rgb("#f2a0a8")
EYES = rgb("#3aa04a")


def cat_mesh(m):
    body, head = J["body"], J["head"]
    m.box((0, 0.2, 0), (0.152, 0.132, 0.36), FUR, body)
    for z in (-0.1, -0.02, 0.06):
        m.box((0, 0.215, z), (0.156, 0.11, 0.03), STRIPE, body)
    m.box((0, 0.16, 0.12), (0.11, 0.06, 0.1), WHITE, body)                     # white chest
    m.sphere((0, 0.3, 0.24), 0.075, FUR, head, rings=4, segments=8, squash=(1.1, 0.95, 1.0))
    m.sphere((0, 0.28, 0.3), 0.035, WHITE, head, rings=3, segments=6, squash=(1.3, 0.8, 1.0))   # muzzle
    m.box((0, 0.293, 0.332), (0.02, 0.014, 0.01), PINK, head)                  # nose
    for x in (-0.03, 0.03):
        m.box((x, 0.315, 0.308), (0.022, 0.02, 0.01), EYES, head)
        m.box((x * 1.4, 0.375, 0.23), (0.045, 0.06, 0.025), FUR, head, top_scale=(0.1, 0.3))   # ears
        m.box((x * 1.4, 0.37, 0.244), (0.025, 0.035, 0.005), PINK, head, top_scale=(0.1, 0.3))
    for leg in ("FL", "FR", "BL", "BR"):
        x, _, z = OFFSETS["leg." + leg]
        m.box((x, 0.085, z), (0.045, 0.17, 0.05), FUR, J["leg." + leg])
        m.box((x, 0.012, z + 0.008), (0.05, 0.024, 0.06), WHITE, J["leg." + leg])   # white paws
    start = len(m.positions)
    m.box((0, 0.067, 0), (0.035, 0.134, 0.035), FUR, J["tail"])
    m.transform_from(start, pitch=-26.6, offset=(0, 0.23, -0.17))
    m.box((0, 0.4, -0.23), (0.032, 0.1, 0.032), STRIPE, J["tail.tip"])
    return m


def cyc(period, values):
    n = len(values)
    return [(period * i / n, v) for i, v in enumerate(values)] + [(period, values[0])]


def clip_idle():
    return {"tail": cyc(3.0, [(0, 0, 12), (0, 0, -12)]),
            "tail.tip": cyc(3.0, [(0, 0, 20), (0, 0, -20)]),
            "head": cyc(4.0, [(0, 0, 0), (-5, 20, 0), (0, 0, 0), (0, -15, 0)])}, \
        {"body": cyc(3.0, [(0, 0, 0), (0, 0.004, 0)])}


def clip_walk():
    swing = 25
    forward, back = (-swing, 0, 0), (swing, 0, 0)
    return {"leg.FL": cyc(0.8, [forward, back]), "leg.BR": cyc(0.8, [forward, back]),
            "leg.FR": cyc(0.8, [back, forward]), "leg.BL": cyc(0.8, [back, forward]),
            "head": cyc(0.8, [(4, 0, 0), (0, 0, 0), (4, 0, 0), (0, 0, 0)]),
            "tail": cyc(0.8, [(10, 0, 6), (10, 0, -6)]),
            "tail.tip": cyc(0.8, [(0, 0, 15), (0, 0, -15)])}, \
        {"body": cyc(0.8, [(0, 0, 0), (0, 0.01, 0), (0, 0, 0), (0, 0.01, 0)])}


def clip_eat():
    # The body tips forward, the front legs reach ahead to keep the paws down and
    # the head dips into a bowl about 0.28 m in front of the cat's centre.
    return {"body": [(0, (15, 0, 0))],
            "leg.FL": [(0, (-63, 0, 0))], "leg.FR": [(0, (-63, 0, 0))],
            "leg.BL": [(0, (-15, 0, 0))], "leg.BR": [(0, (-15, 0, 0))],
            "head": cyc(0.6, [(45, 0, 0), (52, 0, 0)]),
            "tail": cyc(2.0, [(-10, 0, 10), (-10, 0, -10)])}, \
        {"body": [(0, (0, -0.02, 0))]}


CLIPS = [("idle", clip_idle), ("walk", clip_walk), ("eat", clip_eat)]


def cat_file():
    return rig_file("cat", JOINTS, PARENT, OFFSETS, cat_mesh(Mesh()), CLIPS)
