"""The town's small buildings and the park's and garden's larger pieces: metres,
origin at the centre of the footprint on the ground, the front (door, sign) toward
+Z. Signs carry block letters and a picture a player reads at a glance."""

from modelkit.letters import sign_text
from modelkit.mesh import BLACK, WHITE, rgb

GLASS = rgb("#9fd0f0")
FRAME = rgb("#f4f4f2")
DOOR = rgb("#5a6a7a")
WOOD = rgb("#b07a45")
WOOD_DARK = rgb("#7a5230")


def window(m, x, y, z, w=1.1, h=1.2):
    m.box((x, y, z), (w + 0.12, h + 0.12, 0.04), FRAME)
    m.box((x, y, z + 0.025), (w, h, 0.02), GLASS)
    m.box((x, y, z + 0.04), (0.05, h, 0.01), FRAME)                            # mullion


def gable_roof(m, width, depth, eaves, rise, colour):
    """A ridged roof over a width x depth box whose walls end at `eaves`; ridge along X."""
    m.box((0, eaves + rise / 2, 0), (width + 0.4, rise, depth + 0.5), colour, top_scale=(1.0, 0.04))


def signboard(m, text, y, z, width, board, letters, height=0.5):
    m.box((0, y, z), (width, height + 0.3, 0.1), board)
    sign_text(m, text, (0, y, z + 0.052), height, letters)


def market(m):
    wall = rgb("#f2d49a")
    m.box((0, 1.7, 0), (8, 3.4, 6), wall)
    m.box((0, 3.55, 0), (8.3, 0.3, 6.3), rgb("#8a5a2a"))                       # flat roof
    m.box((0, 0.05, 3.3), (8, 0.1, 0.6), rgb("#b8b0a0"))                       # step
    m.box((0, 1.1, 3.01), (1.6, 2.2, 0.05), DOOR)
    for x in (-2.6, 2.6):
        m.box((x, 1.35, 3.01), (2.2, 1.6, 0.04), FRAME)                        # shop windows
        m.box((x, 1.35, 3.035), (2.0, 1.4, 0.02), GLASS)
    # A striped awning sloping out over the shop front.
    for i in range(8):
        colour = rgb("#3a9a4a") if i % 2 == 0 else WHITE
        start = len(m.positions)
        m.box((0, 0, 0), (1.0, 0.06, 1.4), colour)
        m.transform_from(start, pitch=18, offset=(-3.5 + i * 1.0, 2.6, 3.65))
    for i in range(8):
        m.box((-3.5 + i * 1.0, 2.28, 4.33), (1.0, 0.22, 0.04), rgb("#3a9a4a") if i % 2 == 0 else WHITE)  # valance
    signboard(m, "MARKET", 3.05, 3.06, 4.6, rgb("#2e6a2e"), WHITE)
    # Crates of fruit and vegetables out front.
    for x, fruit in ((-3.0, rgb("#e8453c")), (-1.9, rgb("#f2a030")), (1.9, rgb("#7ac043")), (3.0, rgb("#f2d030"))):
        m.box((x, 0.35, 3.9), (0.9, 0.5, 0.6), WOOD, top_scale=(1.0, 1.0))
        m.box((x, 0.35, 4.205), (0.9, 0.1, 0.01), WOOD_DARK)
        for k in range(3):
            m.sphere((x - 0.25 + k * 0.25, 0.66, 3.9), 0.13, fruit, rings=3, segments=6)


def school(m):
    wall, trim = rgb("#e8b070"), rgb("#f4f4f2")
    m.box((0, 3.0, 0), (12, 6, 8), wall)
    m.box((0, 3.0, 0), (12.1, 0.2, 8.1), trim)                                 # floor band
    gable_roof(m, 12, 8, 6.0, 2.2, rgb("#a04030"))
    m.box((0, 0.1, 4.4), (3.2, 0.2, 0.8), rgb("#b8b0a0"))                      # steps
    m.box((0, 1.2, 4.01), (2.0, 2.4, 0.05), rgb("#2a5aa0"))                    # double door
    m.box((0, 1.2, 4.04), (0.05, 2.4, 0.02), BLACK)
    for row, y in enumerate((1.7, 4.5)):
        for x in (-4.6, -2.6, 2.6, 4.6) if row == 0 else (-4.6, -2.6, 0.0, 2.6, 4.6):
            window(m, x, y, 4.0)
    signboard(m, "SCHOOL", 3.3, 4.05, 4.4, rgb("#2a5aa0"), WHITE)
    # A bell tower on the ridge and a flag by the door.
    m.box((0, 8.6, 0), (1.2, 1.4, 1.2), trim)
    m.box((0, 9.75, 0), (1.5, 0.9, 1.5), rgb("#a04030"), top_scale=(0.05, 0.05))
    m.cylinder((0, 8.5, 0.61), 0.3, 0.05, rgb("#f2c230"), axis="z", segments=10)   # the bell's face
    m.cylinder((-4.5, 3.0, 5.2), 0.06, 6.0, rgb("#9a9a9a"), segments=6)
    m.box((-3.9, 5.4, 5.2), (1.2, 0.8, 0.03), rgb("#d7263d"))
    m.box((-3.9, 5.4, 5.22), (0.4, 0.4, 0.01), rgb("#ffe14d"))
    # A little schoolyard fence.
    for i in range(9):
        m.box((2.6 + i * 0.45, 0.45, 5.6), (0.08, 0.9, 0.08), WHITE)
    m.box((4.4, 0.7, 5.6), (3.8, 0.08, 0.06), WHITE)


def doctors(m):
    wall = rgb("#f4f7fa")
    red = rgb("#e02828")
    m.box((0, 1.75, 0), (8, 3.5, 6), wall)
    m.box((0, 3.65, 0), (8.3, 0.3, 6.3), rgb("#7a8a9a"))
    m.box((0, 0.4, 3.0), (8.02, 0.8, 0.02), rgb("#7ab8d8"))                    # a blue band along the foot
    m.box((0, 0.08, 3.5), (2.4, 0.16, 1.0), rgb("#b8b0a0"))                    # step
    m.box((0, 1.1, 3.01), (1.5, 2.2, 0.05), GLASS)                             # glass door
    m.box((0, 1.1, 3.04), (0.05, 2.2, 0.02), FRAME)
    for x in (-2.6, 2.6):
        window(m, x, 1.7, 3.0, w=1.6)
    signboard(m, "DOCTOR", 2.85, 3.06, 4.0, rgb("#d8ecf8"), red, height=0.45)
    # A red cross on a white board above the roof, and one on the front.
    m.box((0, 4.7, 0.0), (1.9, 1.9, 0.25), WHITE)
    m.box((0, 4.7, 0.13), (0.5, 1.5, 0.02), red)
    m.box((0, 4.7, 0.13), (1.5, 0.5, 0.02), red)
    m.box((0, 4.7, -0.13), (0.5, 1.5, 0.02), red)
    m.box((0, 4.7, -0.13), (1.5, 0.5, 0.02), red)
    m.box((0, 3.8, 0.0), (0.2, 0.2, 0.2), rgb("#9a9a9a"))
    for x in (-3.1, 3.1):
        m.panel(x - 0.12, 2.5, x + 0.12, 3.2, 3.02, red)
        m.panel(x - 0.35, 2.73, x + 0.35, 2.97, 3.021, red)


def shed(m):
    planks = rgb("#8a5a35")
    m.box((0, 1.0, 0), (2.4, 2.0, 2.0), planks)
    for i in range(6):
        m.box((-1.0 + i * 0.4, 1.0, 1.005), (0.02, 2.0, 0.01), WOOD_DARK)      # plank lines
    gable_roof(m, 2.4, 2.0, 2.0, 0.8, rgb("#4a5a4a"))
    m.box((-0.45, 0.9, 1.02), (0.8, 1.8, 0.04), rgb("#5f7f4f"))                # door
    m.box((-0.45, 0.9, 1.045), (0.8, 0.08, 0.01), WOOD)
    m.box((-0.12, 0.95, 1.05), (0.05, 0.12, 0.04), BLACK)
    m.box((0.65, 1.3, 1.02), (0.6, 0.5, 0.03), FRAME)                          # window
    m.box((0.65, 1.3, 1.04), (0.5, 0.4, 0.02), GLASS)
    # A spade and a rake against the wall.
    m.box((1.35, 0.6, 0.6), (0.04, 1.2, 0.04), WOOD)
    m.box((1.35, 0.08, 0.6), (0.04, 0.16, 0.2), rgb("#9a9a9a"))
    m.box((1.35, 0.65, -0.2), (0.04, 1.3, 0.04), WOOD)
    m.box((1.35, 1.3, -0.2), (0.06, 0.05, 0.4), rgb("#9a9a9a"))


def windmill_tower(m):
    m.box((0, 3.5, 0), (3.2, 7.0, 3.2), WHITE, top_scale=(0.6, 0.6))           # tapering tower
    m.box((0, 0.9, 1.4), (1.0, 1.8, 0.5), WOOD_DARK, top_scale=(1.0, 0.6))     # door
    m.box((0, 4.5, 1.2), (0.6, 0.8, 0.05), GLASS)                             # window, on the slope
    m.box((0, 7.6, 0), (2.4, 1.4, 2.8), rgb("#b5443a"), top_scale=(0.1, 0.6))  # cap
    m.box((0, 3.6, 0), (3.25, 0.15, 3.25), WOOD, top_scale=(0.98, 0.98))       # gallery band
    m.cylinder((0, 7.4, 1.45), 0.15, 0.6, rgb("#5a5a60"), axis="z", segments=8)  # axle


def windmill_blades(m):
    # Four sails about the hub at the origin, in the XY plane, turning about Z.
    m.cylinder((0, 0, 0.1), 0.3, 0.3, rgb("#5a5a60"), axis="z", segments=8)
    for k in range(4):
        start = len(m.positions)
        m.box((0, 2.3, 0.2), (0.14, 4.6, 0.1), WOOD)                           # spar
        m.box((0.32, 2.7, 0.22), (0.55, 3.4, 0.03), rgb("#f2e6c8"))            # sail cloth
        for y in (1.2, 2.3, 3.4):
            m.box((0.32, y, 0.25), (0.6, 0.05, 0.04), WOOD_DARK)               # laths
        m.transform_from(start, roll=90 * k + 20)


def pond(m):
    m.cylinder((0, 0.01, 0), 2.8, 0.02, rgb("#9a8a70"), segments=14)         # muddy bank
    m.cylinder((0, 0.03, 0), 2.5, 0.04, rgb("#3f8fd0"), segments=14)         # water
    for i in range(10):
        a = i * 36 + (7 if i % 2 else 0)
        start = len(m.positions)
        m.box((0, 0.1, 2.6), (0.5, 0.2, 0.35), rgb("#8a8a88") if i % 2 else rgb("#a8a49a"), top_scale=(0.7, 0.7))
        m.transform_from(start, yaw=a)                                         # stones round the edge
    for x, z in ((1.2, 0.5), (-0.6, 1.1)):
        m.cylinder((x, 0.055, z), 0.3, 0.01, rgb("#5fbf4f"), segments=8)      # lily pads
    m.sphere((1.25, 0.08, 0.5), 0.06, rgb("#f28ab0"), rings=2, segments=5)    # a water lily
    m.sphere((-0.8, 0.14, -0.6), 0.14, WHITE, rings=4, segments=6)            # a duck
    m.sphere((-0.8, 0.29, -0.48), 0.08, WHITE, rings=3, segments=6)
    m.box((-0.8, 0.28, -0.37), (0.06, 0.04, 0.08), rgb("#f2a030"))
    for x, z in ((-2.2, -1.0), (-2.0, -1.4), (-2.4, -0.6)):
        m.box((x, 0.45, z), (0.05, 0.9, 0.05), rgb("#5f8f3f"))                # reeds
        m.box((x, 0.8, z), (0.08, 0.22, 0.08), rgb("#7a4f2a"))
