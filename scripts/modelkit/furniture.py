"""The house's furniture and the small things a level's task handles. Each builder
draws one prop into a mesh: metres, origin at the centre of its footprint on the
floor, its front toward +Z."""

from modelkit.mesh import BLACK, WHITE, rgb

WOOD = rgb("#b07a45")
WOOD_DARK = rgb("#7a5230")
WOOD_LIGHT = rgb("#d9b27c")
STEEL = rgb("#c0c0c8")
STEEL_DARK = rgb("#6a6e74")
CREAM = rgb("#f5f0e6")


def bottle(m):
    m.cylinder((0, 0.08, 0), 0.035, 0.16, rgb("#f4f8ff"))
    for y in (0.05, 0.08):
        m.cylinder((0, y, 0), 0.0365, 0.006, rgb("#9ab8d8"))                  # measure marks
    m.cylinder((0, 0.12, 0), 0.037, 0.06, rgb("#fff6d8"))                     # milk
    m.cylinder((0, 0.175, 0), 0.03, 0.03, rgb("#6ec1f0"))                     # collar
    m.cylinder((0, 0.205, 0), 0.012, 0.03, rgb("#f2c49a"), segments=8)        # teat


def high_chair(m):
    seat = rgb("#f29b30")
    for x in (-0.22, 0.22):
        for z in (-0.22, 0.22):
            m.box((x * 1.15, 0.37, z * 1.15), (0.05, 0.75, 0.05), WOOD)
    m.box((0, 0.25, 0.24), (0.5, 0.04, 0.05), WOOD)                           # footrest
    m.box((0, 0.75, 0), (0.45, 0.06, 0.45), seat)
    m.box((0, 1.0, -0.2), (0.45, 0.5, 0.05), seat)                            # back
    for x in (-0.21, 0.21):
        m.box((x, 0.88, 0.0), (0.04, 0.2, 0.4), seat)                         # arms
    m.box((0, 0.92, 0.3), (0.55, 0.04, 0.28), rgb("#ffd38a"))                 # tray
    m.box((0, 0.95, 0.42), (0.55, 0.04, 0.03), rgb("#ffd38a"))                # its lip
    m.cylinder((0.12, 0.955, 0.28), 0.06, 0.03, WHITE, segments=8)            # a bowl on it


def bathtub(m):
    # Open on top: a floor, four walls with a rim, water, a duck and bubbles.
    for x in (-0.36, 0.36):
        for z in (-0.68, 0.68):
            m.box((x, 0.04, z), (0.1, 0.08, 0.1), rgb("#d4b25a"))              # feet
    m.box((0, 0.12, 0), (0.9, 0.08, 1.6), WHITE)
    for x in (-0.4, 0.4):
        m.box((x, 0.36, 0), (0.1, 0.48, 1.6), WHITE)
    for z in (-0.75, 0.75):
        m.box((0, 0.36, z), (0.9, 0.48, 0.1), WHITE)
    m.box((0, 0.61, 0), (0.96, 0.04, 1.66), rgb("#e6e6ea"))                  # rim
    m.box((0, 0.61, 0), (0.72, 0.041, 1.42), rgb("#8fd3f5"))                 # water, flush inside the rim
    m.box((0, 0.5, 0), (0.7, 0.2, 1.4), rgb("#8fd3f5"))
    for i, x in enumerate((-0.2, 0.1, 0.25, -0.05)):
        m.sphere((x, 0.64, -0.45 + i * 0.28), 0.07, rgb("#eaf8ff"), rings=3, segments=6)
    duck = rgb("#ffd23a")
    m.sphere((0.12, 0.67, 0.35), 0.07, duck, rings=4, segments=6)
    m.sphere((0.12, 0.75, 0.4), 0.045, duck, rings=3, segments=6)
    m.box((0.12, 0.75, 0.46), (0.04, 0.015, 0.04), rgb("#f28a1e"))
    m.cylinder((0, 0.78, -0.8), 0.025, 0.3, STEEL)                           # tap
    m.box((0, 0.92, -0.72), (0.04, 0.04, 0.18), STEEL)


def changing_table(m):
    m.box((0, 0.45, 0), (1.0, 0.9, 0.55), rgb("#f2ede4"))
    for y in (0.22, 0.52):
        m.box((0, y, 0.28), (0.9, 0.24, 0.02), rgb("#e4dccf"))               # drawers
        m.box((0, y, 0.3), (0.16, 0.03, 0.03), WOOD)
    m.box((0, 0.95, 0), (0.92, 0.1, 0.5), rgb("#a6d8ef"))                    # padded mat
    for x in (-0.47, 0.47):
        m.box((x, 1.02, 0), (0.06, 0.16, 0.55), rgb("#f2ede4"))              # side rails
    m.box((0, 1.02, -0.25), (1.0, 0.16, 0.05), rgb("#f2ede4"))
    for i in range(3):
        m.box((-0.3, 1.03 + i * 0.045, -0.12), (0.16, 0.04, 0.12), WHITE)     # a stack of nappies
    m.cylinder((0.32, 1.07, -0.14), 0.04, 0.14, rgb("#f5a3c0"), segments=8)   # lotion


def cot(m):
    m.box((0, 0.45, 0), (0.7, 0.12, 1.2), CREAM)                             # mattress
    m.box((0, 0.53, -0.38), (0.46, 0.06, 0.26), rgb("#b8dcf5"))              # pillow
    m.box((0, 0.52, 0.2), (0.66, 0.04, 0.7), rgb("#f7c6d9"))                 # blanket
    for x in (-0.36, 0.36):
        for z in (-0.62, 0.62):
            m.box((x, 0.45, z), (0.06, 0.9, 0.06), WOOD)
    for x in (-0.36, 0.36):
        m.box((x, 0.86, 0), (0.04, 0.04, 1.24), WOOD)
        for i in range(7):
            m.box((x, 0.68, -0.45 + i * 0.15), (0.025, 0.34, 0.025), WOOD)
    for z in (-0.62, 0.62):
        m.box((0, 0.7, z), (0.72, 0.4, 0.04), WOOD_DARK)
    m.box((0, 0.32, 0), (0.74, 0.06, 1.26), WOOD)


def toy_box(m):
    red, yellow = rgb("#e8453c"), rgb("#f2c230")
    m.box((0, 0.03, 0), (0.8, 0.06, 0.5), red)                               # floor
    m.box((0, 0.25, 0.23), (0.8, 0.5, 0.04), red)                            # front
    m.box((0, 0.25, -0.23), (0.8, 0.5, 0.04), red)                           # back
    for x in (-0.38, 0.38):
        m.box((x, 0.25, 0), (0.04, 0.5, 0.42), red)
    m.box((0, 0.26, 0.255), (0.5, 0.16, 0.01), yellow)                       # a painted band
    m.box((0, 0.5, 0.23), (0.84, 0.03, 0.06), yellow)                        # rim
    # The lid, hinged at the back and thrown open past upright.
    start = len(m.positions)
    m.box((0, 0.27, 0), (0.84, 0.54, 0.04), yellow)
    m.transform_from(start, pitch=-12, offset=(0, 0.5, -0.27))
    m.sphere((0.2, 0.46, 0.05), 0.09, rgb("#3c8de8"), rings=4, segments=6)   # toys inside
    m.box((-0.18, 0.44, -0.02), (0.16, 0.16, 0.16), rgb("#55c46a"), yaw=20)
    m.sphere((-0.02, 0.5, -0.08), 0.06, rgb("#c48a4a"), rings=3, segments=6)


def teddy(m):
    fur, light = rgb("#b9814a"), rgb("#e3c193")
    m.sphere((0, 0.12, 0), 0.11, fur, rings=4, segments=8, squash=(1.0, 1.1, 0.9))     # body, sitting
    m.sphere((0, 0.12, 0.07), 0.07, light, rings=3, segments=6, squash=(1.0, 1.2, 0.5))  # tummy
    m.sphere((0, 0.29, 0.01), 0.085, fur, rings=4, segments=8)                          # head
    m.sphere((0, 0.275, 0.08), 0.035, light, rings=3, segments=6)                       # muzzle
    m.box((0, 0.29, 0.113), (0.022, 0.016, 0.01), BLACK)                                # nose
    for x in (-0.032, 0.032):
        m.box((x, 0.315, 0.08), (0.016, 0.018, 0.01), BLACK)                            # eyes
    for x in (-0.065, 0.065):
        m.sphere((x, 0.36, 0), 0.03, fur, rings=3, segments=6)                          # ears
        m.sphere((x * 1.5, 0.15, 0.02), 0.038, fur, rings=3, segments=6, squash=(1.0, 1.6, 1.0))  # arms
        m.sphere((x * 0.9, 0.04, 0.09), 0.04, fur, rings=3, segments=6, squash=(1.0, 1.0, 1.5))   # legs
        m.box((x * 0.9, 0.04, 0.145), (0.05, 0.05, 0.008), light)                       # paws
    m.box((0, 0.215, 0.06), (0.09, 0.03, 0.02), rgb("#d7263d"))                         # bow


def toy_blocks(m):
    blocks = [((-0.07, 0.05, 0.0), 0, rgb("#e8453c"), rgb("#f2c230")),
              ((0.06, 0.05, 0.02), 15, rgb("#3c8de8"), WHITE),
              ((-0.01, 0.15, 0.0), -10, rgb("#55c46a"), rgb("#e8453c")),
              ((0.12, 0.05, -0.1), 40, rgb("#f2c230"), rgb("#3c8de8"))]
    for centre, yaw, colour, mark in blocks:
        m.box(centre, (0.1, 0.1, 0.1), colour, yaw=yaw)
        m.box((centre[0], centre[1], centre[2]), (0.06, 0.06, 0.104), mark, yaw=yaw)   # a letter square front and back
        m.box((centre[0], centre[1], centre[2]), (0.104, 0.06, 0.06), mark, yaw=yaw)   # and on the sides


def toy_ball(m):
    m.sphere((0, 0.15, 0), 0.15, rgb("#e8453c"), rings=6, segments=12,
             stripes=[rgb("#e8453c"), WHITE, rgb("#3c8de8"), WHITE, rgb("#f2c230"), WHITE])
    m.sphere((0, 0.3, 0), 0.02, WHITE, rings=2, segments=6)


def watering_can(m):
    green = rgb("#3e9be0")
    m.cylinder((0, 0.14, 0), 0.13, 0.28, green, segments=12)
    m.cylinder((0, 0.285, 0), 0.09, 0.02, rgb("#2a7ab8"), segments=10)        # filler
    start = len(m.positions)
    m.box((0, 0.15, 0), (0.04, 0.3, 0.04), green)                             # spout, leaning forward
    m.transform_from(start, pitch=55, offset=(0, 0.06, 0.1))
    m.cylinder((0, 0.25, 0.36), 0.04, 0.04, rgb("#2a7ab8"), axis="z", segments=8)   # rose
    start = len(m.positions)
    m.box((0, 0, 0), (0.03, 0.03, 0.26), rgb("#2a7ab8"))                      # handle over the top
    m.transform_from(start, offset=(0, 0.37, -0.02))
    m.box((0, 0.32, -0.14), (0.03, 0.1, 0.03), rgb("#2a7ab8"))
    m.box((0, 0.32, 0.1), (0.03, 0.1, 0.03), rgb("#2a7ab8"))


def plant_pot(m):
    pot = rgb("#c0603a")
    m.box((0, 0.13, 0), (0.26, 0.26, 0.26), pot, top_scale=(1.25, 1.25))
    m.box((0, 0.27, 0), (0.36, 0.05, 0.36), rgb("#a84f2e"))                   # rim
    m.box((0, 0.29, 0), (0.3, 0.02, 0.3), rgb("#5a3a22"))                     # soil
    m.cylinder((0, 0.42, 0), 0.015, 0.26, rgb("#3f7a32"), segments=6)         # stem
    leaf = [rgb("#3f9e4a"), rgb("#56b85c")]
    for i in range(7):
        start = len(m.positions)
        m.box((0, 0, 0.11), (0.09, 0.015, 0.2), leaf[i % 2], top_scale=(0.6, 1.0))
        m.transform_from(start, pitch=-35 + (i % 3) * 12, yaw=i * 360 / 7, offset=(0, 0.34 + (i % 3) * 0.08, 0))
    m.sphere((0, 0.57, 0), 0.05, rgb("#f25c8a"), rings=3, segments=6)         # a flower on top
    m.sphere((0, 0.58, 0.03), 0.022, rgb("#ffe14d"), rings=2, segments=5)


def cat_bowl(m):
    m.cylinder((0, 0.025, 0), 0.11, 0.05, rgb("#3c8de8"), segments=12)
    m.cylinder((0, 0.052, 0), 0.085, 0.006, rgb("#8a5a2b"), segments=12)      # food
    for i, (x, z) in enumerate(((0.03, 0.02), (-0.03, 0.01), (0.0, -0.04), (0.04, -0.03))):
        m.sphere((x, 0.058, z), 0.015, rgb("#a8703a"), rings=2, segments=4)
    m.box((0, 0.03, 0.107), (0.06, 0.02, 0.01), WHITE)                        # a fish mark
    m.box((0.038, 0.03, 0.107), (0.015, 0.03, 0.01), WHITE)


def stove(m):
    m.box((0, 0.45, 0), (0.75, 0.9, 0.65), WHITE)
    m.box((0, 0.38, 0.326), (0.62, 0.46, 0.01), BLACK)                        # oven door
    m.box((0, 0.42, 0.333), (0.4, 0.22, 0.01), rgb("#6b4a2a"))                # its window, warm inside
    m.box((0, 0.66, 0.35), (0.5, 0.03, 0.04), STEEL)                          # handle
    for x in (-0.24, -0.08, 0.08, 0.24):
        m.cylinder((x, 0.8, 0.34), 0.025, 0.03, BLACK, axis="z", segments=6)  # knobs
    for x in (-0.17, 0.17):
        for z in (-0.15, 0.15):
            m.cylinder((x, 0.91, z), 0.1, 0.02, rgb("#333333"), segments=10)   # rings
    m.box((0, 1.05, -0.31), (0.75, 0.3, 0.03), rgb("#c8c8c8"))               # splash-back


def cooking_pot(m):
    red = rgb("#d8342c")
    m.cylinder((0, 0.08, 0), 0.14, 0.16, red, segments=12)
    m.cylinder((0, 0.165, 0), 0.145, 0.015, STEEL, segments=12)               # lid
    m.cylinder((0, 0.19, 0), 0.02, 0.035, BLACK, segments=6)                  # knob
    for x in (-0.17, 0.17):
        m.box((x, 0.13, 0), (0.06, 0.025, 0.05), BLACK)                       # handles


def dining_table(m):
    m.box((0, 0.74, 0), (1.4, 0.06, 0.9), WOOD)
    m.box((0, 0.68, 0), (1.3, 0.08, 0.8), WOOD_DARK)                          # apron
    for x in (-0.62, 0.62):
        for z in (-0.38, 0.38):
            m.box((x, 0.34, z), (0.07, 0.68, 0.07), WOOD_DARK)
    m.box((0, 0.775, 0), (0.5, 0.01, 0.9), rgb("#d94a4a"))                    # runner
    m.cylinder((0, 0.85, 0), 0.05, 0.14, rgb("#9fd0f0"), segments=8)          # vase
    m.sphere((0, 0.95, 0), 0.06, rgb("#f2c230"), rings=3, segments=6)


def chair(m):
    m.box((0, 0.45, 0), (0.44, 0.05, 0.44), WOOD)
    m.box((0, 0.48, 0.02), (0.38, 0.02, 0.36), rgb("#d94a4a"))                # cushion
    for x in (-0.19, 0.19):
        for z in (-0.19, 0.19):
            m.box((x, 0.215, z), (0.04, 0.43, 0.04), WOOD_DARK)
        m.box((x, 0.7, -0.2), (0.04, 0.46, 0.04), WOOD_DARK)                  # back posts
    for y in (0.62, 0.78, 0.91):
        m.box((0, y, -0.2), (0.38, 0.05, 0.025), WOOD)                        # back rails


def sofa(m):
    fabric, cushion = rgb("#3f6fb5"), rgb("#5a8ad0")
    m.box((0, 0.22, 0), (2.0, 0.3, 0.9), fabric)                              # base
    m.box((0, 0.6, -0.35), (2.0, 0.55, 0.2), fabric)                          # back
    for x in (-0.91, 0.91):
        m.box((x, 0.48, 0.0), (0.18, 0.3, 0.9), fabric)                       # arms
    for x in (-0.42, 0.42):
        m.box((x, 0.43, 0.08), (0.8, 0.12, 0.66), cushion)                    # seats
        m.box((x, 0.65, -0.2), (0.76, 0.36, 0.12), cushion)                   # back cushions
    m.box((0.6, 0.62, -0.08), (0.3, 0.28, 0.1), rgb("#f2c230"), yaw=-15)      # a throw pillow
    for x in (-0.9, 0.9):
        for z in (-0.38, 0.38):
            m.box((x, 0.035, z), (0.06, 0.07, 0.06), WOOD_DARK)               # feet


def fridge(m):
    m.box((0, 0.9, 0), (0.75, 1.8, 0.7), rgb("#e8eef2"))
    m.box((0, 1.3, 0.355), (0.73, 0.015, 0.01), rgb("#9aa4aa"))               # freezer door line
    m.box((0.28, 1.5, 0.37), (0.04, 0.3, 0.04), rgb("#9aa4aa"))
    m.box((0.28, 0.9, 0.37), (0.04, 0.4, 0.04), rgb("#9aa4aa"))
    m.box((-0.12, 1.05, 0.352), (0.22, 0.16, 0.01), rgb("#fff3a6"))           # a drawing on the door
    m.box((-0.12, 1.03, 0.357), (0.1, 0.06, 0.01), rgb("#e8453c"))
    m.box((0.05, 1.5, 0.356), (0.08, 0.08, 0.01), rgb("#3c8de8"))             # a magnet


def kitchen_counter(m):
    m.box((0, 0.05, 0.0), (1.2, 0.1, 0.56), rgb("#3a3a40"))                  # plinth
    m.box((0, 0.48, 0), (1.2, 0.76, 0.6), rgb("#f2ede4"))                    # cabinets
    for x in (-0.3, 0.3):
        m.box((x, 0.42, 0.302), (0.56, 0.6, 0.01), rgb("#e4dccf"))            # doors
        m.box((x + (0.2 if x < 0 else -0.2), 0.6, 0.315), (0.03, 0.14, 0.025), STEEL)
    m.box((0, 0.8, 0.302), (1.14, 0.1, 0.01), rgb("#e4dccf"))                # drawer front
    m.box((0, 0.885, 0.01), (1.24, 0.05, 0.64), rgb("#5d6b75"))              # worktop
    m.box((0.25, 0.905, 0.02), (0.5, 0.01, 0.4), STEEL_DARK)                 # sink
    m.cylinder((0.25, 1.0, -0.22), 0.02, 0.2, STEEL, segments=6)              # tap
    m.box((0.25, 1.09, -0.16), (0.03, 0.03, 0.14), STEEL)
    m.box((-0.32, 0.93, 0.0), (0.34, 0.03, 0.24), WOOD_LIGHT)                # chopping board
    m.sphere((-0.28, 0.97, 0.02), 0.04, rgb("#e8453c"), rings=3, segments=6)  # a tomato


def bed(m):
    m.box((0, 0.2, 0), (1.6, 0.3, 2.1), WOOD)                                # frame
    m.box((0, 0.45, 0.02), (1.5, 0.2, 2.0), CREAM)                           # mattress
    m.box((0, 0.56, 0.28), (1.56, 0.06, 1.5), rgb("#6fa8dc"))                # duvet
    m.box((0, 0.4, 1.03), (1.56, 0.3, 0.03), rgb("#6fa8dc"))                 # its fold over the foot
    for x in (-0.38, 0.38):
        m.box((x, 0.6, -0.78), (0.62, 0.12, 0.34), WHITE)                    # pillows
    m.box((0, 0.6, -1.03), (1.64, 1.2, 0.08), WOOD_DARK)                     # headboard
    m.box((0, 0.34, 1.03), (1.64, 0.44, 0.06), WOOD_DARK)                    # footboard
    for x in (-0.77, 0.77):
        for z in (-1.0, 1.0):
            m.box((x, 0.05, z), (0.08, 0.1, 0.08), WOOD_DARK)                # feet


def door(m):
    # The leaf runs along -X from its hinge at the origin, so that seen from the front
    # (the engine shows +X on the viewer's left) the hinge is its left edge; it opens
    # by turning about Y.
    leaf, frame = rgb("#f2ede4"), rgb("#e0d6c4")
    m.box((-0.45, 1.025, 0), (0.9, 2.05, 0.05), leaf)
    for side in (1, -1):
        z = side * 0.027
        for y0, y1 in ((0.15, 0.95), (1.1, 1.9)):
            m.box((-0.45, (y0 + y1) / 2, z), (0.62, y1 - y0, 0.006), frame)    # raised panels
        m.box((-0.8, 1.0, side * 0.045), (0.12, 0.025, 0.025), STEEL)         # handle
        m.box((-0.8, 1.0, side * 0.032), (0.04, 0.06, 0.02), STEEL)
    for y in (0.25, 1.8):
        m.cylinder((0.0, y, 0), 0.015, 0.12, STEEL_DARK, segments=6)          # hinges


def mobile(m, spinner):
    # `m`: the pole, clamped at its foot to a cot's rail; `spinner`: the arms and the
    # toys hanging from them, around the spinner node's origin at the hub.
    white = WHITE
    m.box((0, 0.03, 0), (0.06, 0.06, 0.08), white)                            # clamp
    m.box((0, 0.36, 0), (0.025, 0.66, 0.025), white)                          # pole
    m.box((0, 0.7, 0.15), (0.025, 0.025, 0.32), white)                        # boom over the cot
    m.cylinder((0, 0.67, 0.3), 0.03, 0.06, rgb("#f2c230"), segments=6)        # hub
    toys = [rgb("#f25c8a"), rgb("#3c8de8"), rgb("#f2c230"), rgb("#55c46a")]
    for i, (x, z) in enumerate(((0.16, 0), (0, 0.16), (-0.16, 0), (0, -0.16))):
        spinner.box((x / 2, -0.02, z / 2), (abs(x) + 0.015, 0.012, abs(z) + 0.015), white)   # arm
        spinner.box((x, -0.09, z), (0.004, 0.14, 0.004), rgb("#9a9a9a"))                     # string
        if i % 2 == 0:
            spinner.sphere((x, -0.19, z), 0.04, toys[i], rings=3, segments=6)                # a ball
        else:
            for turn in (0, 45):                                                             # a star: two squares
                start = len(spinner.positions)
                spinner.box((0, 0, 0), (0.06, 0.06, 0.02), toys[i])
                spinner.transform_from(start, roll=turn, yaw=90 * i, offset=(x, -0.19, z))


def rug(m):
    # A round nursery rug, 2.4 m across: rings of colour and a star in the middle.
    for radius, colour, y in ((1.2, rgb("#f1948a"), 0.006), (0.95, rgb("#fbd2c8"), 0.0125),
                              (0.7, rgb("#f1948a"), 0.0135), (0.4, rgb("#fff3a6"), 0.0145)):
        m.cylinder((0, y / 2 if radius == 1.2 else y, 0), radius, 0.012 if radius == 1.2 else 0.002, colour,
                   segments=20)
    for turn in (0, 36, 72, 108, 144):
        m.floor_panel(-0.04, -0.3, 0.04, 0.3, 0.0156, rgb("#f2a030"))
        m.transform_from(len(m.positions) - 6, yaw=turn)
