"""Block letters for signs: a 5 x 7 pixel font drawn as flat quads, each row's runs
of lit pixels merged into one quad, so a word costs a few dozen triangles."""

GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "'": ["00100", "00100", "01000", "00000", "00000", "00000", "00000"],
}


def sign_text(m, text, centre, height, colour, joint=0):
    """`text` centred on `centre` in the plane facing +Z, letters `height` tall. Seen
    from the front the engine shows +X on the left, so the text runs toward -X."""
    px = height / 7.0
    advance = 6 * px
    width = len(text) * advance - px
    start_x = centre[0] - width / 2
    top = centre[1] + height / 2
    for k, ch in enumerate(text):
        rows = GLYPHS.get(ch)
        if rows is None:
            continue
        left = start_x + k * advance
        for r, row in enumerate(rows):
            c = 0
            while c < 5:
                if row[c] != "1":
                    c += 1
                    continue
                start = c
                while c < 5 and row[c] == "1":
                    c += 1
                x0, x1 = left + start * px, left + c * px
                m.panel(2 * centre[0] - x1, top - (r + 1) * px, 2 * centre[0] - x0, top - r * px, centre[2], colour,
                        joint)
