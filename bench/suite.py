#!/usr/bin/env python3
"""The benchmark suite behind `make bench`: one table of the costs a player feels, each with its
ratio to a reference measured in the same run where one exists, so a figure means the same on a
noisy or slower machine. It measures and prints; it never fails on a time.

Run from the source folder with the release build made: python3 bench/suite.py [build folder].
Needs a display (under `xvfb-run` when there is none; the Makefile does that)."""
import json
import os
import random
import shutil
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
START_PAIRS = 7       # start-up runs, each kind taken in turn with its reference
IDLE_SETTLE_S = 3.0   # start-up and the first frames, not counted
IDLE_WINDOW_S = 27.0  # the idle window measured; memory is read at its end, 30 s in
ROUND_S = 60.0        # the game 1 round the bench's player plays
QUIT = ["--quit-after-first-frame"]
COLD = "PIMBO_BENCH_COLD"  # marks a run whose picture cache is emptied before it

# The game draws with SDL's 2D software renderer where there is no graphics device (as here), into
# the window's own pixels: the bare window drawn the same way is its like-for-like reference. SDL's
# default renderer (GL, on a CPU rasteriser here) is kept as a second reference, for the game with
# GL forced.
SOFTWARE = {"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"}
GL = {"SDL_RENDER_DRIVER": "opengl"}
NO_SOUND = {"SDL_AUDIODRIVER": "dummy"}  # SDL's dummy driver: a device opens, and the sound goes nowhere
# The game's start with a sound device against its own start without one. There may be no sound card
# here, so SDL's disk driver stands in for one: it opens like a card and its audio thread takes the
# samples at the real rate (written to /dev/null). The run without asks for a driver SDL does not
# have, so no device opens and the game records what would sound instead.
WITH_DEVICE = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": os.devnull}
WITHOUT_DEVICE = {"SDL_AUDIODRIVER": "none"}


def env(*extras):
    out = dict(os.environ)
    for e in extras:
        out.update(e)
    return out


def median_ratio(tops, bottoms):
    return statistics.median(t / b for t, b in zip(tops, bottoms))


def run_to_exit(cmd, env=None):
    """Wall seconds from spawn to the first frame on the screen (the program says so on stdout;
    its quitting is not start-up), the peak resident memory in MiB, read at its exit, the exit code,
    and the renderer the program names on stdout, if it does."""
    start = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    wall, renderer = None, None
    for line in p.stdout:
        line = line.strip()
        if line == b"first frame shown" and wall is None:
            wall = time.perf_counter() - start
        elif line.startswith(b"renderer "):
            renderer = line.split(b" ", 1)[1].decode(errors="replace")
    _, status, usage = os.wait4(p.pid, 0)
    rc = os.waitstatus_to_exitcode(status)
    if wall is None:
        rc = rc or 1
        wall = time.perf_counter() - start
    return wall, usage.ru_maxrss / 1024.0, rc, renderer


def interleaved_starts(kinds):
    """Start-up runs of each kind in `kinds` ({name: (cmd, env)}), taken in turn START_PAIRS times,
    so a slow spell of the machine weighs on a figure and its reference alike. Returns
    {name: (walls, peaks, renderer)}, each list in run order; None when a run fails."""
    for cmd, e in kinds.values():
        run_to_exit(cmd, e)  # warms the file cache
    out = {name: ([], [], None) for name in kinds}
    for _ in range(START_PAIRS):
        for name, (cmd, e) in kinds.items():
            if e and COLD in e:  # a first start: the game's picture cache emptied before it
                shutil.rmtree(e["XDG_CACHE_HOME"], ignore_errors=True)
            wall, peak, rc, renderer = run_to_exit(cmd, e)
            if rc != 0:
                return None
            walls, peaks, _ = out[name]
            walls.append(wall)
            peaks.append(peak)
            out[name] = (walls, peaks, renderer)
    return out


def start_rows(row, game):
    """The game's start against the bare window's, each pair run back to back; returns the game's
    median start in seconds, or None."""
    with tempfile.TemporaryDirectory() as cold_cache:
        runs = interleaved_starts({
            "bare": ([BARE], env(SOFTWARE)),
            "game": (game + QUIT, None),
            "bare again": ([BARE], env(SOFTWARE)),
            "game cold": (game + QUIT, env({"XDG_CACHE_HOME": cold_cache, COLD: "1"})),
            "bare GL": ([BARE], None),
            "game GL": (game + QUIT, env(GL)),
        })
    if runs is None:
        row("start to first frame", "no window here", goal="<= 2.0x bare")
        return None
    med = statistics.median
    (bw, bp, sw_name), (gw, gp, _) = runs["bare"], runs["game"]
    (aw, _, _), (cw, cp, _) = runs["bare again"], runs["game cold"]
    (lw, lp, gl_name), (xw, xp, _) = runs["bare GL"], runs["game GL"]
    n = START_PAIRS
    row(f"start to first frame, wall (median of {n}; ratio: median of the pairs')", f"{med(gw):.3f} s",
        f"{med(bw):.3f} s bare {sw_name}", f"{median_ratio(gw, bw):.2f}x", "<= 2.0x")
    row("first start, nothing in the picture cache", f"{med(cw):.3f} s", f"{med(aw):.3f} s bare {sw_name}",
        f"{median_ratio(cw, aw):.2f}x", "<= 3x")
    row("peak memory at start", f"{med(gp):.0f} MiB", f"{med(bp):.0f} MiB bare {sw_name}",
        f"{median_ratio(gp, bp):.2f}x")
    gl = gl_name or "default"
    row(f"start to first frame against the bare GL window ({gl})", f"{med(gw):.3f} s", f"{med(lw):.3f} s bare GL",
        f"{median_ratio(gw, lw):.2f}x")
    row(f"peak memory at start against the bare GL window ({gl})", f"{med(gp):.0f} MiB", f"{med(lp):.0f} MiB bare GL",
        f"{median_ratio(gp, lp):.2f}x")
    row("GL forced: start to first frame", f"{med(xw):.3f} s", f"{med(lw):.3f} s bare GL",
        f"{median_ratio(xw, lw):.2f}x")
    row("GL forced: peak memory at start", f"{med(xp):.0f} MiB", f"{med(lp):.0f} MiB bare GL",
        f"{median_ratio(xp, lp):.2f}x")
    return med(gw)


def cpu_ticks(pid):
    """(process ticks, main-thread ticks): user + system time in clock ticks."""
    def ticks(path):
        with open(path) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    return ticks(f"/proc/{pid}/stat"), ticks(f"/proc/{pid}/task/{pid}/stat")


def peak_mib(pid):
    """The process's high-water mark of resident memory so far (VmHWM), in MiB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


def stop(p):
    p.send_signal(signal.SIGTERM)
    try:
        p.wait(timeout=10)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()


class Span:
    """A process's CPU over a span of wall time, as percent of one core: the whole process and its
    main thread."""

    def __init__(self, pid):
        self.pid = pid
        self.t0, (self.a0, self.m0) = time.perf_counter(), cpu_ticks(pid)

    def end(self):
        t1, (a1, m1) = time.perf_counter(), cpu_ticks(self.pid)
        per = 100.0 / os.sysconf("SC_CLK_TCK") / (t1 - self.t0)
        return (a1 - self.a0) * per, (m1 - self.m0) * per


def idle(cmd, env=None):
    """(whole process %, main thread %, VmHWM MiB) over the idle window, or None if it quit."""
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    try:
        time.sleep(IDLE_SETTLE_S)
        if p.poll() is not None:
            return None
        span = Span(p.pid)
        time.sleep(IDLE_WINDOW_S)
        if p.poll() is not None:
            return None
        all_, main_ = span.end()
        return all_, main_, peak_mib(p.pid)
    finally:
        stop(p)


def sound_device():
    """(environment, note) for a run with a sound device: the machine's own where it has one (a
    card, or a sound server's socket: what the game looks for), else SDL's disk driver standing in."""
    run = os.environ.get("XDG_RUNTIME_DIR", "")
    here = os.environ.get("PULSE_SERVER") or any(os.path.exists(d) for d in ("/dev/snd", "/dev/dsp")) or \
        (run and any(os.path.exists(os.path.join(run, s)) for s in ("pulse/native", "pipewire-0")))
    if here:
        return {}, "this machine's sound device"
    return WITH_DEVICE, "none here, SDL's disk driver instead"


def idle_rows(row, game, sound_env, sound_note):
    span = IDLE_SETTLE_S + IDLE_WINDOW_S
    long_enough = ["--seconds", str(span + 30)]
    bare = idle([BARE] + long_enough, env(SOFTWARE))
    quiet = idle(game, env(NO_SOUND))
    loud = idle(game, env(sound_env))
    w = f"{IDLE_WINDOW_S:.0f} s"
    if bare is None or quiet is None:
        row("home idle", "no window here", goal="<= 1.5x bare")
    else:
        b_all, b_main, b_peak = bare
        q_all, q_main, q_peak = quiet
        row(f"home idle, main thread ({w}, dummy sound driver)", f"{q_main:.1f} %", f"{b_main:.1f} % bare software",
            f"{q_main / max(b_main, 0.1):.2f}x", "<= 1.5x")
        row(f"home idle, whole process ({w}, dummy sound driver)", f"{q_all:.1f} %", f"{b_all:.1f} % bare software",
            f"{q_all / max(b_all, 0.1):.2f}x", "<= 1.5x")
        row(f"home after {span:.0f} s idle, peak memory (VmHWM), dummy sound driver", f"{q_peak:.0f} MiB",
            f"{b_peak:.0f} MiB bare software", f"{q_peak / b_peak:.2f}x", "<= 48 MiB")
        if loud is None:
            row(f"home after {span:.0f} s idle with a sound device", f"did not run ({sound_note})")
        else:
            l_all, _, l_peak = loud
            row(f"home after {span:.0f} s idle, peak memory, sound device: {sound_note}", f"{l_peak:.0f} MiB",
                f"{b_peak:.0f} MiB bare software", f"{l_peak / b_peak:.2f}x", "<= 48 MiB")
            row(f"home idle, whole process ({w}, that sound device)", f"{l_all:.1f} %",
                f"{b_all:.1f} % bare software", f"{l_all / max(b_all, 0.1):.2f}x")
    bare_gl = idle([BARE] + long_enough)
    game_gl = idle(game, env(GL, NO_SOUND))
    if bare_gl is not None and game_gl is not None:
        row("GL forced: home idle, main thread", f"{game_gl[1]:.1f} %", f"{bare_gl[1]:.1f} % bare GL",
            f"{game_gl[1] / max(bare_gl[1], 0.1):.2f}x")
        row("GL forced: home idle, whole process", f"{game_gl[0]:.1f} %", f"{bare_gl[0]:.1f} % bare GL",
            f"{game_gl[0] / max(bare_gl[0], 0.1):.2f}x")
        row(f"GL forced: home after {span:.0f} s idle, peak memory", f"{game_gl[2]:.0f} MiB",
            f"{bare_gl[2]:.0f} MiB bare GL", f"{game_gl[2] / bare_gl[2]:.2f}x")


# ---------------------------------------------------------------- a round of game 1, played
# The bench's own player: the pet follows a finger held on the screen, so it presses (a tap, or a
# press dragged a little) on the left or the right third of the lower screen in turn, every half
# second to a second. Points are in the game's 540x960 screen, mapped onto the window as it is.
SCREEN_W, SCREEN_H = 540, 960
START_BUTTON = (270, 700)  # "Tap to start" on the start panel


def xdotool(*args, timeout=10):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=timeout)


def game_window(p, wait_s=15.0):
    """The game's window id, once it is on the screen; None if not."""
    deadline = time.perf_counter() + wait_s
    while time.perf_counter() < deadline and p.poll() is None:
        # Anchored: the bare window's class also has "pimbo" in it.
        ids = xdotool("search", "--onlyvisible", "--class", "^pimbo$").stdout.split()
        if ids:
            return ids[-1]
        time.sleep(0.2)
    return None


def window_geometry(window):
    """(x, y, w, h) of the window as it is now (the game may have scaled it to the display)."""
    geo = dict(l.split("=", 1) for l in xdotool("getwindowgeometry", "--shell", window).stdout.split())
    return int(geo["X"]), int(geo["Y"]), int(geo["WIDTH"]), int(geo["HEIGHT"])


def to_window(geometry, point):
    """A point of the game's screen in window pixels: the picture is letterboxed into the window."""
    _, _, w, h = geometry
    s = min(w / SCREEN_W, h / SCREEN_H)
    return round((w - SCREEN_W * s) / 2 + point[0] * s), round((h - SCREEN_H * s) / 2 + point[1] * s)


def play_round(window, geometry, seconds):
    """Moves the pet about for `seconds`; returns the number of presses made."""
    rnd = random.Random(1)
    third = SCREEN_W / 3
    presses, side = 0, 0
    end = time.perf_counter() + seconds
    while time.perf_counter() < end - 1.0:
        side ^= 1
        at = time.perf_counter()
        x = rnd.uniform(20, third - 20) + side * 2 * third
        y = rnd.uniform(640, 920)
        x0, y0 = to_window(geometry, (x, y))
        if rnd.random() < 0.5:
            xdotool("mousemove", "--window", window, x0, y0, "click", "1")
        else:
            x1, y1 = to_window(geometry, (x + rnd.uniform(-15, 15), y + rnd.uniform(-30, 30)))
            xdotool("mousemove", "--window", window, x0, y0, "mousedown", "1", "sleep", "0.15",
                    "mousemove", "--window", window, (x0 + x1) // 2, (y0 + y1) // 2, "sleep", "0.15",
                    "mousemove", "--window", window, x1, y1, "mouseup", "1")
        presses += 1
        time.sleep(max(0.0, rnd.uniform(0.5, 1.0) - (time.perf_counter() - at)))
    time.sleep(max(0.0, end - time.perf_counter()))
    return presses


def game1_rows(row, sound_env, sound_note):
    label = f"game 1, {ROUND_S:.0f} s round played"
    if subprocess.run(["which", "xdotool"], capture_output=True).returncode != 0:
        row(label, "not measured (no xdotool)")
        return
    with tempfile.TemporaryDirectory() as saves:
        # The bare window presents at 60 Hz alongside, over the same span; it opens first, so the
        # game's window lies over it and takes the presses.
        bare = subprocess.Popen([BARE, "--seconds", str(ROUND_S + 60)], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, env=env(SOFTWARE))
        game = None
        try:
            bare.stdout.readline(), bare.stdout.readline()  # its renderer, then its first frame
            game = subprocess.Popen([GAME, "--scene", "game1", "--save-dir", saves, "--seed", "1"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env(sound_env))
            window = game_window(game)
            if window is None or bare.poll() is not None:
                row(label, "no window here")
                return
            time.sleep(1.0)  # the window in its place, the start panel up
            geometry = window_geometry(window)
            xdotool("mousemove", "--window", window, *to_window(geometry, START_BUTTON), "click", "1")
            game_span, bare_span = Span(game.pid), Span(bare.pid)
            presses = play_round(window, geometry, ROUND_S)
            if game.poll() is not None or bare.poll() is not None:
                row(label, "a program quit during the round")
                return
            g_all, g_main = game_span.end()
            b_all, b_main = bare_span.end()
            g_peak, b_peak = peak_mib(game.pid), peak_mib(bare.pid)
        finally:
            for p in (game, bare):
                if p is not None:
                    stop(p)
        w = f"{geometry[2]}x{geometry[3]}"
        row(f"{label} ({presses} presses, {w}): main thread", f"{g_main:.1f} %",
            f"{b_main:.1f} % bare software 60 Hz", f"{g_main / max(b_main, 0.1):.2f}x", "<= 4x")
        row(f"{label}: whole process", f"{g_all:.1f} %", f"{b_all:.1f} % bare software 60 Hz",
            f"{g_all / max(b_all, 0.1):.2f}x")
        row(f"{label}: peak memory (VmHWM), sound device: {sound_note}", f"{g_peak:.0f} MiB",
            f"{b_peak:.0f} MiB bare software", f"{g_peak / b_peak:.2f}x", "<= 80 MiB")


def in_process():
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([BENCH, "--benchmark_filter=^(sceneUpdate|sceneRender|BM_Game1Items|BM_SaveLatency|BM_Game[1-6]Round|BM_EffectBehindMusic)",
                        f"--benchmark_out={out.name}", "--benchmark_out_format=json",
                        "--benchmark_min_time=0.3"], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        with open(out.name) as f:
            return {b["name"]: b for b in json.load(f)["benchmarks"]}


def us(b):
    t = b["real_time"]
    return t * {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]


def sound_device_rows(row, game):
    runs = interleaved_starts({"with": (game + QUIT, env(WITH_DEVICE)), "without": (game + QUIT, env(WITHOUT_DEVICE))})
    if runs is None:
        row("start to first frame with a sound device", "no window here", goal="<= 1.1x without")
        return
    med = statistics.median
    (ww, wp, _), (nw, np_, _) = runs["with"], runs["without"]
    row(f"start to first frame with a sound device (median of {START_PAIRS})", f"{med(ww):.3f} s",
        f"{med(nw):.3f} s without", f"{median_ratio(ww, nw):.2f}x", "<= 1.1x")
    row("peak memory at start with a sound device", f"{med(wp):.0f} MiB", f"{med(np_):.0f} MiB without",
        f"{median_ratio(wp, np_):.2f}x")


def main():
    rows = []

    def row(figure, value, reference="", ratio="", goal=""):
        rows.append((figure, value, reference, ratio, goal))

    sound_env, sound_note = sound_device()
    with tempfile.TemporaryDirectory() as saves, tempfile.TemporaryDirectory() as cache:
        os.environ["XDG_CACHE_HOME"] = cache  # the game's picture cache, not the user's
        game = [GAME, "--save-dir", saves, "--seed", "1"]
        # A first run makes the save files and the picture cache (in a folder of the bench's own),
        # so the timed runs start as a returning player does; the cold row empties the cache first.
        run_to_exit(game + QUIT)
        wall = start_rows(row, game)
        sound_device_rows(row, game)
        idle_rows(row, game, sound_env, sound_note)
        try:
            game1_rows(row, sound_env, sound_note)
        except (OSError, subprocess.SubprocessError, KeyError, ValueError) as e:
            row(f"game 1, {ROUND_S:.0f} s round played", f"not measured ({type(e).__name__}: {e})")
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
    for n in range(1, 7):
        g = b.get(f"BM_Game{n}Round/iterations:1")
        if g:
            row(f"game {n}, a minute's round in process: frame work p50 / p99 / slowest",
                f"{g['p50_ms']:.1f} / {g['p99_ms']:.1f} / {g['max_ms']:.1f} ms", goal="p99 <= 8 ms")
            row(f"game {n}, a minute's round in process: frames over 16.7 ms", f"{g['over16ms']:.0f}", goal="0")
    s = b.get("BM_SaveLatency/iterations:400/manual_time")
    if s:
        row("save latency p50 / p99", f"{s['p50_us']:.0f} / {s['p99_us']:.0f} us")
    e = b.get("BM_EffectBehindMusic/iterations:20/manual_time")
    if e:
        # The device's buffer (512 frames at 44.1 kHz) comes on top before the tap is heard.
        made = us(e) / 1000
        row("a tap's effect while game 1's music is levelled: made, and heard after the device's buffer",
            f"{made:.1f} ms, {made + 11.6:.1f} ms", goal="<= 20 ms heard")

    head = ("figure", "value", "reference", "ratio", "goal")
    widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(5)]
    line = lambda r: "| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |"
    print(line(head))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))


if __name__ == "__main__":
    main()
