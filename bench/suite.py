#!/usr/bin/env python3
"""The benchmark suite behind `make bench`: one table of the costs a player feels, each with its
ratio to a reference measured in the same run where one exists, so a figure means the same on a
noisy or slower machine. It measures and prints; it never fails on a time.

Run from the source folder with the release build made: python3 bench/suite.py [build folder].
Needs a display (under `xvfb-run` when there is none; the Makefile does that)."""
import json
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build/release"
GAME = os.path.join(BUILD, "pimbo")
BARE = os.path.join(BUILD, "pimbo_bare_sdl")
BENCH = os.path.join(BUILD, "pimbo_bench")
START_RUNS = 5
IDLE_SETTLE_S = 3.0   # start-up and the first frames, not counted
IDLE_WINDOW_S = 20.0  # the idle window measured


def run_to_exit(cmd, env=None):
    """Wall seconds from spawn to the first frame on the screen (the program says so on stdout;
    its quitting is not start-up), and the peak resident memory in MiB, read at its exit."""
    start = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    wall = None
    for line in p.stdout:
        if line.strip() == b"first frame shown" and wall is None:
            wall = time.perf_counter() - start
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    if wall is None:
        p.returncode = p.returncode or 1
        wall = time.perf_counter() - start
    return wall, usage.ru_maxrss / 1024.0, p.returncode


def start_figures(cmd, env=None):
    walls, peaks = [], []
    for _ in range(START_RUNS):
        wall, peak, rc = run_to_exit(cmd, env)
        if rc != 0:
            return None, None
        walls.append(wall)
        peaks.append(peak)
    return statistics.median(walls), statistics.median(peaks)


def cpu_ticks(pid):
    """(process ticks, main-thread ticks): user + system time in clock ticks."""
    def ticks(path):
        with open(path) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    return ticks(f"/proc/{pid}/stat"), ticks(f"/proc/{pid}/task/{pid}/stat")


def idle_cpu(cmd, env=None):
    """Percent of one core over the idle window: the whole process, and its main thread."""
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    try:
        time.sleep(IDLE_SETTLE_S)
        if p.poll() is not None:
            return None, None
        t0, (a0, m0) = time.perf_counter(), cpu_ticks(p.pid)
        time.sleep(IDLE_WINDOW_S)
        t1, (a1, m1) = time.perf_counter(), cpu_ticks(p.pid)
    finally:
        p.send_signal(signal.SIGTERM)
        try:
            p.wait(timeout=10)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
    hz = os.sysconf("SC_CLK_TCK")
    span = t1 - t0
    return 100.0 * (a1 - a0) / hz / span, 100.0 * (m1 - m0) / hz / span


def in_process():
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([BENCH, "--benchmark_filter=^(sceneUpdate|sceneRender|BM_Game1Items|BM_SaveLatency)",
                        f"--benchmark_out={out.name}", "--benchmark_out_format=json",
                        "--benchmark_min_time=0.3"], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        with open(out.name) as f:
            return {b["name"]: b for b in json.load(f)["benchmarks"]}


def us(b):
    t = b["real_time"]
    return t * {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]


# ---------------------------------------------------------------- start with a sound device
# The game's start with a sound device against its own start without one. There may be no sound card
# here, so SDL's disk driver stands in for one: it opens like a card and its audio thread takes the
# samples at the real rate (written to /dev/null). The run without asks for a driver SDL does not
# have, so no device opens and the game records what would sound instead.
SOUND_RUNS = 7
WITH_DEVICE = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": os.devnull}
WITHOUT_DEVICE = {"SDL_AUDIODRIVER": "none"}


def sound_device_start(game):
    """(wall with, wall without, peak MiB with, peak MiB without): medians over SOUND_RUNS each,
    the two kinds of run taken in turn so a slow spell of the machine weighs on both; None when a
    run fails."""
    def once(extra):
        wall, peak, rc = run_to_exit(game + ["--quit-after-first-frame"], dict(os.environ, **extra))
        return wall, peak, rc

    once(WITH_DEVICE)  # warms the file cache for both
    runs = {"with": ([], []), "without": ([], [])}
    for _ in range(SOUND_RUNS):
        for kind, extra in (("with", WITH_DEVICE), ("without", WITHOUT_DEVICE)):
            wall, peak, rc = once(extra)
            if rc != 0:
                return None
            runs[kind][0].append(wall)
            runs[kind][1].append(peak)
    med = statistics.median
    return med(runs["with"][0]), med(runs["without"][0]), med(runs["with"][1]), med(runs["without"][1])


def sound_device_rows(row, game):
    figures = sound_device_start(game)
    if figures is None:
        row("start to first frame with a sound device", "no window here", goal="<= 1.1x without")
        return
    wall, wall_without, peak, peak_without = figures
    row(f"start to first frame with a sound device (median of {SOUND_RUNS})", f"{wall:.3f} s",
        f"{wall_without:.3f} s without", f"{wall / wall_without:.2f}x", "<= 1.1x")
    row("peak memory at start with a sound device", f"{peak:.0f} MiB", f"{peak_without:.0f} MiB without",
        f"{peak / peak_without:.2f}x")


def main():
    rows = []

    def row(figure, value, reference="", ratio="", goal=""):
        rows.append((figure, value, reference, ratio, goal))

    with tempfile.TemporaryDirectory() as saves:
        game = [GAME, "--save-dir", saves, "--seed", "1"]
        # A first run makes the save files, so the timed runs start as a returning player does.
        run_to_exit(game + ["--quit-after-first-frame"])
        bare_wall, bare_peak = start_figures([BARE])
        wall, peak = start_figures(game + ["--quit-after-first-frame"])
        if wall is None or bare_wall is None:
            row("start to first frame", "no window here", goal="<= 1.6x bare")
        else:
            row("start to first frame, wall (median of 5)", f"{wall:.3f} s", f"{bare_wall:.3f} s",
                f"{wall / bare_wall:.2f}x", "<= 1.6x")
            row("peak memory at start", f"{peak:.0f} MiB", f"{bare_peak:.0f} MiB", f"{peak / bare_peak:.2f}x",
                "<= 1.25x")
        bare_all, bare_main = idle_cpu([BARE, "--seconds", str(IDLE_SETTLE_S + IDLE_WINDOW_S + 30)])
        all_, main_ = idle_cpu(game)
        if all_ is not None and bare_all is not None:
            row(f"home idle, main thread ({IDLE_WINDOW_S:.0f} s)", f"{main_:.1f} %", f"{bare_main:.1f} %",
                f"{main_ / max(bare_main, 0.1):.2f}x", "<= 1.5x")
            row(f"home idle, whole process ({IDLE_WINDOW_S:.0f} s)", f"{all_:.1f} %", f"{bare_all:.1f} %",
                f"{all_ / max(bare_all, 0.1):.2f}x", "<= 1.5x")
        # The game picks SDL's 2D software renderer where there is no graphics device; the same
        # figures with GL forced, for a machine where GL is the only way.
        gl = dict(os.environ, SDL_RENDER_DRIVER="opengl")
        gl_wall, gl_peak = start_figures(game + ["--quit-after-first-frame"], gl)
        if gl_wall is not None and bare_wall is not None:
            row("GL forced: start to first frame", f"{gl_wall:.3f} s", f"{bare_wall:.3f} s",
                f"{gl_wall / bare_wall:.2f}x")
            row("GL forced: peak memory at start", f"{gl_peak:.0f} MiB", f"{bare_peak:.0f} MiB",
                f"{gl_peak / bare_peak:.2f}x")
        gl_all, gl_main = idle_cpu(game, gl)
        if gl_all is not None and bare_all is not None:
            row("GL forced: home idle, main thread", f"{gl_main:.1f} %", f"{bare_main:.1f} %",
                f"{gl_main / max(bare_main, 0.1):.2f}x")
            row("GL forced: home idle, whole process", f"{gl_all:.1f} %", f"{bare_all:.1f} %",
                f"{gl_all / max(bare_all, 0.1):.2f}x")
        sound_device_rows(row, game)
        import web
        web.rows(row, wall, GAME)

    b = in_process()
    for label, scene in [("home", "home"), ("hub", "hub"), ("shop", "shop")] + \
            [(f"game {n}, playing", f"game{n}") for n in range(1, 7)] + [("demo", "demo")]:
        u, r = b.get(f"sceneUpdate/{scene}"), b.get(f"sceneRender/{scene}/manual_time")
        if u:
            row(f"{label}: update per frame", f"{us(u):.0f} us")
        if r:
            row(f"{label}: software render per frame", f"{us(r) / 1000:.2f} ms",
                goal="<= 4 ms" if scene == "home" else "")
    items = {}
    for n in (100, 400, 800):
        g = b.get(f"BM_Game1Items/{n}")
        if g:
            items[n] = us(g)
    for n, t in items.items():
        growth = ""
        if n != 100 and 100 in items:
            # Against the work grown as N log N from 100 items: 1.00x is exactly that.
            import math
            nlogn = (n * math.log(n)) / (100 * math.log(100))
            growth = f"{t / items[100] / nlogn:.2f}x of N log N"
        row(f"game 1 with {n} items, update per frame", f"{t / 1000:.2f} ms", "100 items" if growth else "",
            growth, "<= 2 ms" if n == 800 else "")
    s = b.get("BM_SaveLatency/iterations:400/manual_time")
    if s:
        row("save latency p50 / p99", f"{s['p50_us']:.0f} / {s['p99_us']:.0f} us")

    head = ("figure", "value", "reference", "ratio", "goal")
    widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(5)]
    line = lambda r: "| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |"
    print(line(head))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))


if __name__ == "__main__":
    main()
