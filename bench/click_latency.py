#!/usr/bin/env python3
"""Click-to-photon latency of the window build in a quiet scene: the time from a mouse press sent
to the X server until the pressed button's pixels change on the screen. Runs its own Xvfb with the
screen in a memory-mapped file, presses the hub's button in the home's navigation bar (pressed,
never released on it, so the scene stays), and reads the pixels back without a round trip.
It also gives the game's CPU use while it sits still at home. It measures and prints; it never fails.

    python3 bench/click_latency.py BUILD/pimbo [presses]

Needs Xvfb and xdotool (deps.txt)."""
import mmap
import os
import random
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

GAME = sys.argv[1] if len(sys.argv) > 1 else "build/release/pimbo"
PRESSES = int(sys.argv[2]) if len(sys.argv) > 2 else 30
SCREEN = (1280, 1024)  # the whole 540x960 window fits, title bar and all
BUTTON = (270, 900)  # the hub's button in the navigation bar, on the game's 540x960 screen


def frame_buffer(path):
    """The screen's pixels as a memory map, with the offset and stride of its rows."""
    f = open(path, "rb")
    m = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
    h = struct.unpack(">25I", m[:100])
    header, bpp, stride, ncolors = h[0], h[11], h[12], h[19]
    return m, header + ncolors * 12, stride, bpp // 8


def region(fb, x, y, w, h):
    m, start, stride, px = fb
    return b"".join(m[start + (y + r) * stride + x * px:start + (y + r) * stride + (x + w) * px] for r in range(h))


def main():
    tmp = tempfile.mkdtemp()
    rfd, wfd = os.pipe()
    x = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-nolisten", "tcp", "-fbdir", tmp, "-screen", "0",
                          f"{SCREEN[0]}x{SCREEN[1]}x24"], pass_fds=(wfd,), stderr=subprocess.DEVNULL)
    os.close(wfd)
    display = ":" + os.read(rfd, 16).decode().strip()
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    save = os.path.join(tmp, "save")
    game = subprocess.Popen([GAME, "--save-dir", save], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    lines = []
    threading.Thread(target=lambda: lines.extend(game.stderr), daemon=True).start()
    time.sleep(6)  # start-up, the first frames and the scene's settling
    place = ((SCREEN[0] - 540) // 2, (SCREEN[1] - 960) // 2, 540, 960)  # a build that does not say
    for line in list(lines):  # "window WxH at X,Y ...": the last place the game gave its window
        if line.startswith("window "):
            size, _, at = line.split()[1:4]
            w, h = map(int, size.split("x"))
            px, py = map(int, at.split(","))
            place = (px, py, w, h)
    scale = place[2] / 540
    bx, by = int(place[0] + BUTTON[0] * scale), int(place[1] + BUTTON[1] * scale)
    reg = (bx - 20, min(by - 20, SCREEN[1] - 40), 40, 40)
    fb = frame_buffer(os.path.join(tmp, "Xvfb_screen0"))
    tool = subprocess.Popen(["xdotool", "-"], stdin=subprocess.PIPE, env=env, text=True)

    def send(cmd):
        tool.stdin.write(cmd + "\n")
        tool.stdin.flush()

    # Idle CPU first, with nothing touched.
    ticks = lambda: sum(int(v) for v in open(f"/proc/{game.pid}/stat").read().rsplit(")", 1)[1].split()[11:13])
    t0, c0 = time.perf_counter(), ticks()
    time.sleep(10)
    idle = (ticks() - c0) / os.sysconf("SC_CLK_TCK") / (time.perf_counter() - t0) * 100

    latencies = []
    send(f"mousemove {place[0] + 40} {place[1] + 300}")
    for _ in range(PRESSES):
        time.sleep(1.5 + random.random() * 0.1)  # back to the quiet rate, at a random phase
        before = region(fb, *reg)
        send(f"mousemove {bx} {by} mousedown 1")
        sent = time.perf_counter()
        while region(fb, *reg) == before and time.perf_counter() - sent < 1.0:
            pass
        latencies.append((time.perf_counter() - sent) * 1000)
        # Slid off the button before letting go: no click, the scene stays.
        send(f"mousemove {place[0] + 40} {place[1] + 300}")
        time.sleep(0.05)
        send("mouseup 1")
    tool.stdin.close()
    game.terminate()
    game.wait()
    x.terminate()
    x.wait()
    latencies.sort()
    print(f"{GAME}: click to photon over {len(latencies)} presses: median {statistics.median(latencies):.1f} ms, "
          f"p90 {latencies[int(len(latencies) * 0.9)]:.1f} ms, max {latencies[-1]:.1f} ms; "
          f"idle CPU {idle:.1f} % of a core")


main()
