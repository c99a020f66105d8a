"""The browser build's figures for `make bench`: what the page costs to download (gzipped, as a
host sends it), how soon it shows its first frame in headless Chromium against the desktop
build's start, the frames per second of game 1 being played in it, and its memory."""
import gzip
import os
import statistics
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
WEB = ROOT / "build" / "web"
sys.path.insert(0, str(ROOT / "tests" / "web"))
SHIPPED = ["index.html", "pimbo.js", "pimbo.wasm", "pimbo.data", "manifest.webmanifest", "sw.js",
           "icons/icon-180.png", "icons/icon-192.png", "icons/icon-512.png"]
FIRST_FRAME_RUNS = 5

FPS_JS = """new Promise(done => { let frames = 0; const start = performance.now();
  (function count() { frames++; if (performance.now() - start < 5000) requestAnimationFrame(count);
                      else done(frames / ((performance.now() - start) / 1000)); })(); })"""


def gzipped_size():
    return sum(len(gzip.compress((WEB / f).read_bytes(), 6)) for f in SHIPPED)


def rows(row, native_first_frame, native):
    """Adds the page's rows; `native_first_frame` is the desktop build's start in seconds, or None;
    `native` the desktop program, which says where its buttons are."""
    if not (WEB / "pimbo.wasm").exists():
        row("page", "not built (make web)")
        return
    size = gzipped_size()
    row("page transfer size, gzipped", f"{size / 2**20:.2f} MiB", goal="<= 6 MiB")
    try:
        from browser import Browser, serve
        from smoke import native_points, to_page
    except ImportError as e:
        row("page in headless Chromium", f"not measured ({e})")
        return
    firsts = []
    with serve(WEB) as url:
        for _ in range(FIRST_FRAME_RUNS):
            # A first visit each time: a fresh profile, nothing cached.
            with Browser(timeout=60) as b:
                b.phone()
                start = time.perf_counter()
                b.goto(url)
                b.wait_console("first frame shown")
                firsts.append(time.perf_counter() - start)
        first = statistics.median(firsts)
        if native_first_frame:
            row("page: start to first frame, headless Chromium (median of 5)", f"{first:.3f} s",
                f"{native_first_frame:.3f} s desktop", f"{first / native_first_frame:.2f}x")
        else:
            row("page: start to first frame, headless Chromium (median of 5)", f"{first:.3f} s")
        # A scene change: the shop's pictures rasterised on the page's one thread, at its pixel ratio.
        with Browser(timeout=60) as b:
            b.phone()
            b.goto(url)
            b.wait_console("first frame shown")
            time.sleep(1.0)
            seen = len(b.console)
            start = time.perf_counter()
            b.tap(*to_page(native_points(native)["shop"]))
            b.wait_console("buyed items loaded", start=seen)
            row("page: home to shop, tap to the shop's start (390x844 at 3x)", f"{time.perf_counter() - start:.2f} s")
        # At a phone's pixel ratio the software WebGL of headless Chromium fills 3.5 million pixels a
        # frame; at 1x the game's own work shows.
        for ratio in (3, 1):
            with Browser(timeout=60) as b:
                b.phone(dpr=ratio)
                b.goto(url + "?scene=game1")
                b.wait_console("first frame shown")
                time.sleep(1.0)
                b.tap(195, 500)  # the first touch starts the run
                time.sleep(0.5)
                fps = b.evaluate(FPS_JS)
                row(f"page: game 1 playing, frames a second (390x844 at {ratio}x, SwiftShader)", f"{fps:.0f}")
                if ratio == 3:
                    wasm = b.evaluate("Module.HEAP8.buffer.byteLength")
                    js = b.metrics().get("JSHeapUsedSize", 0)
                    row("page: memory after game 1 (wasm heap + JS heap)", f"{(wasm + js) / 2**20:.0f} MiB",
                        f"wasm {wasm / 2**20:.0f} + JS {js / 2**20:.0f}")
