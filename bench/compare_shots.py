#!/usr/bin/env python3
"""Screenshots of every scene before and after a drawing change, compared pixel for pixel.

  python3 bench/compare_shots.py shoot BUILD FOLDER   # each scene headless at a fixed frame
  python3 bench/compare_shots.py compare BEFORE AFTER # per scene: differing pixels, largest and mean step

Reads the game's own PNGs (8-bit RGBA, not interlaced) with nothing but zlib."""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

SCENES = ["homescene", "gamesscene", "shopscene", "game1", "game2", "game3", "game4", "game5", "game6", "demo", "demo2"]
FRAMES = 90


def shoot(build, folder):
    os.makedirs(folder, exist_ok=True)
    for scene in SCENES:
        with tempfile.TemporaryDirectory() as saves:
            subprocess.run([os.path.join(build, "pimbo"), "--save-dir", saves, "--seed", "1", "--screenshot",
                            os.path.join(folder, scene + ".png"), "--scene", scene, "--frames", str(FRAMES)],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and ctype in (2, 6), "8-bit RGB(A) only"
            bpp = 4 if ctype == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, stride = zlib.decompress(idat), w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, bpp, rows


def compare(before, after):
    for scene in SCENES:
        a, b = os.path.join(before, scene + ".png"), os.path.join(after, scene + ".png")
        wa, ha, pa, ra = read_png(a)
        wb, hb, pb, rb = read_png(b)
        if (wa, ha, pa) != (wb, hb, pb):
            print(f"{scene}: sizes differ")
            continue
        differing, largest, total = 0, 0, 0
        for y in range(ha):
            if ra[y] == rb[y]:
                continue
            for x in range(wa):
                d = max(abs(ra[y][x * pa + k] - rb[y][x * pa + k]) for k in range(3))
                if d:
                    differing += 1
                    largest = max(largest, d)
                    total += d
        share = 100.0 * differing / (wa * ha)
        mean = total / differing if differing else 0
        print(f"{scene:11s} {'identical' if not differing else ''}"
              + (f"{differing} pixels differ ({share:.2f} %), largest step {largest}, mean step {mean:.1f}"
                 if differing else ""))


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "shoot":
        shoot(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "compare":
        compare(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)
