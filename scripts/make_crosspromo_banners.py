#!/usr/bin/env python3
"""Writes the sample cross-promotion banner images (assets/crosspromo/banners/*.png).

Each banner is a 320 x 160 RGBA picture of our own: a two-colour diagonal band
pattern with a lighter frame, one colour pair per promoted game. Only the
standard library is used (zlib for the PNG data), so the images can be remade
anywhere: python3 scripts/make_crosspromo_banners.py
"""
import os
import struct
import zlib

WIDTH, HEIGHT = 320, 160
BANNERS = {
    "tiny_garden": ((46, 139, 87), (152, 251, 152)),
    "sky_kites": ((30, 90, 200), (135, 206, 250)),
    "lullaby_band": ((120, 60, 170), (221, 160, 221)),
    "puddle_jump": ((0, 128, 128), (127, 255, 212)),
    "bake_shop": ((200, 110, 30), (255, 218, 150)),
    "star_blocks": ((180, 30, 60), (255, 170, 180)),
    "cradle_itself": ((90, 90, 90), (200, 200, 200)),
}


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def banner(dark, light):
    rows = bytearray()
    for y in range(HEIGHT):
        rows.append(0)  # filter: none
        for x in range(WIDTH):
            frame = x < 6 or y < 6 or x >= WIDTH - 6 or y >= HEIGHT - 6
            band = ((x + y) // 20) % 2 == 0
            r, g, b = (255, 255, 255) if frame else (dark if band else light)
            rows += bytes((r, g, b, 255))
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "crosspromo", "banners")
    os.makedirs(out, exist_ok=True)
    for name, (dark, light) in BANNERS.items():
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(banner(dark, light))


if __name__ == "__main__":
    main()
