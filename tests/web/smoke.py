#!/usr/bin/env python3
"""The page played in headless Chromium on a phone-sized, touch-emulated screen (390x844 CSS
pixels at a pixel ratio of 3), through the same touches a finger makes:

  - the first frame comes, and home looks as the desktop build draws it;
  - the pet is fed: to the kitchen, an apple out of the fridge, dragged to its mouth; the taps
    unlock the sound, and the music plays;
  - the saves survive a reload and a tab closed at once, and the fed apple stays eaten;
  - an apple bought with the tab closed as it is bought comes back bought whole or not at all;
  - the shop opens, and each of the six games starts on a tap and plays for a few seconds
    (the run's energy is taken and saved);
  - a second visit plays with the network off, from the service worker's copy.

Where to touch comes from the desktop build itself (`where NAME` in a headless script), so the
test follows the layout. Screenshots go to build/web-test/.

    python3 tests/web/smoke.py WEB_DIR NATIVE_PIMBO
"""
import json
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.append("/usr/lib/python3/dist-packages")  # Debian's Pillow, for a python3 of its own
from browser import Browser, BrowserError, serve  # noqa: E402
from PIL import Image, ImageChops  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "build" / "web-test"
PHONE = (390, 844, 3)
SCREEN = (540, 960)  # the game's own screen, letterboxed into the page
SAVES = "/pimbo/data/pimbo"

passed, failed = [], []


def check(what, ok, detail=""):
    (passed if ok else failed).append(what)
    print(("ok   " if ok else "FAIL ") + what + ("" if ok or not detail else ": " + detail), flush=True)
    return ok


# --------------------------------------------------------------------------------------------
# Where things are, from the desktop build.

def native_points(native):
    """Screen points (540x960) of what the test touches, by name, as the desktop build lays it out."""
    steps = [
        "scene homescene", "wait 1", "where changerooms.Rbut", "where gamesButton", "where shopButton",
        "press changerooms.OnClickRightButton", "wait 0.4", "press changerooms.OnClickRightButton", "wait 0.5",
        "where appleButton", "where foodshowroom.Rbut",
        "press foodshowroom.OnClickRightButton", "wait 0.3", "press foodshowroom.OnClickRightButton", "wait 0.3",
        "press foodshowroom.OnClickRightButton", "wait 0.3", "where foodPlus", "press foodshowroom.OpenShop", "wait 0.5",
        "where foodShopBuy0", "press foodshowroom.CloseShop", "wait 0.3", "press foodshowroom.OnClickLeftButton",
        "wait 0.3", "press foodshowroom.OnClickLeftButton", "wait 0.3", "press foodshowroom.OnClickLeftButton",
        "wait 0.3", "press foodshowroom.OnClickFood(0)", "wait 0.3", "where draggableApple", "where pimborig",
        "scene gamesscene", "wait 1",
    ] + ["where gameButton%d" % n for n in range(1, 7)]
    names = ["Rbut", "games", "shop", "apple", "foodRbut", "foodPlus", "buyApple", "draggableApple", "pimborig"] + ["game%d" % n for n in range(1, 7)]
    for n in range(1, 7):
        steps += ["scene game%d" % n, "wait 0.5", "key enter", "wait 0.2", "where pausebutton", "tap pausebutton",
                  "wait 0.3", "where pauseMenuButton"]
        names += ["pause%d" % n, "menu%d" % n]
    with tempfile.TemporaryDirectory() as saves, tempfile.NamedTemporaryFile("w", suffix=".pimbo") as script:
        script.write("clock 15-06-2024 10:00:00\n" + "\n".join(steps) + "\n")
        script.flush()
        run = subprocess.run([native, "--headless", "--seed", "1", "--save-dir", saves, "--script", script.name],
                             capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        raise SystemExit("the desktop build could not lay out the scenes: " + run.stderr.strip())
    points = [tuple(map(float, line.split())) for line in run.stdout.splitlines()
              if len(line.split()) == 2 and all(p.replace(".", "").replace("-", "").isdigit() for p in line.split())]
    if len(points) != len(names):
        raise SystemExit("expected %d points from the desktop build, got %d" % (len(names), len(points)))
    return dict(zip(names, points))


def price(native, cache={}):
    """What an apple costs in the food shop, as the desktop build shows it."""
    if "apple" not in cache:
        steps = ["scene homescene", "wait 1", "text foodShopPrice0"]
        with tempfile.TemporaryDirectory() as saves, tempfile.NamedTemporaryFile("w", suffix=".pimbo") as script:
            script.write("\n".join(steps) + "\n")
            script.flush()
            run = subprocess.run([native, "--headless", "--save-dir", saves, "--script", script.name],
                                 capture_output=True, text=True, timeout=60)
        cache["apple"] = int(run.stdout.splitlines()[-1])
    return cache["apple"]


def to_page(point):
    """A point of the game's screen as CSS pixels of the page: the game is letterboxed in it."""
    w, h, _ = PHONE
    scale = min(w / SCREEN[0], h / SCREEN[1])
    return (point[0] * scale + (w - SCREEN[0] * scale) / 2, point[1] * scale + (h - SCREEN[1] * scale) / 2)


# --------------------------------------------------------------------------------------------
# Looking.

def game_area(shot):
    """The game's part of a page screenshot, brought to the game's own 540x960."""
    image = Image.open(shot).convert("RGB")
    w, h = image.size
    scale = min(w / SCREEN[0], h / SCREEN[1])
    gw, gh = SCREEN[0] * scale, SCREEN[1] * scale
    box = (round((w - gw) / 2), round((h - gh) / 2), round((w + gw) / 2), round((h + gh) / 2))
    return image.crop(box).resize(SCREEN, Image.BOX)


def difference(a, b):
    """Mean difference of two pictures (0..255), and the share of pixels off by more than 48."""
    diff = ImageChops.difference(a, b).convert("L")
    histogram = diff.histogram()
    total = sum(histogram)
    mean = sum(i * n for i, n in enumerate(histogram)) / total
    return mean, sum(histogram[49:]) / total


# The loudest sample the page plays over two seconds, read off SDL's audio node.
PEAK_JS = """new Promise(done => {
  const sdl = Module.SDL2, node = sdl && sdl.audio && sdl.audio.scriptProcessorNode;
  if (!node || sdl.audioContext.state !== 'running') return done(0);
  const meter = sdl.audioContext.createAnalyser(), samples = new Float32Array(2048);
  meter.fftSize = 2048;
  node.connect(meter);
  let peak = 0, looks = 0;
  const look = setInterval(() => {
    meter.getFloatTimeDomainData(samples);
    for (const v of samples) peak = Math.max(peak, Math.abs(v));
    if (++looks === 20) { clearInterval(look); node.disconnect(meter); done(peak); }
  }, 100); })"""


def read_save(browser, name):
    text = browser.evaluate("(() => { try { return new TextDecoder().decode(Module.FS.readFile('%s/%s')); }"
                            " catch (e) { return null; } })()" % (SAVES, name))
    return json.loads(text) if text else None


def wait_kept(browser, before, timeout=10):
    """Waits until the browser has stored the saves once more than `before` times."""
    end = time.time() + timeout
    while time.time() < end:
        if browser.evaluate("Module.pimboStorage.kept") > before and browser.evaluate("Module.pimboStorage.pending") == 0:
            return True
        time.sleep(0.05)
    return False


def touch(browser, points, name, wait=0.5):
    browser.tap(*to_page(points[name]))
    time.sleep(wait)


def touch_to_scene(browser, points, name):
    """Touches a button that loads a scene, and waits until the scene has started (its keeper reads
    the saves as it starts) and its first frames are drawn."""
    seen = len(browser.console)
    browser.tap(*to_page(points[name]))
    browser.wait_console("buyed items loaded", start=seen, timeout=60)
    time.sleep(1.0)


# --------------------------------------------------------------------------------------------

def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    web, native = Path(argv[1]), argv[2]
    shutil.rmtree(OUT, ignore_errors=True)
    OUT.mkdir(parents=True)
    points = native_points(native)
    profile = tempfile.mkdtemp(prefix="pimbo-web-profile-")
    try:
        with serve(web) as url, Browser(user_data_dir=profile, timeout=60) as b:
            b.phone(*PHONE)
            b.goto(url)
            b.wait_console("first frame shown")
            check("the page shows its first frame", True)

            # Home against the desktop's picture of home, drawn at the same moment.
            time.sleep(1.0)
            b.screenshot(OUT / "home.png")
            with tempfile.TemporaryDirectory() as saves:
                subprocess.run([native, "--headless", "--save-dir", saves, "--scene", "homescene", "--frames", "60",
                                "--screenshot", str(OUT / "home-native.png")], check=True, capture_output=True)
            mean, off = difference(game_area(OUT / "home.png"), Image.open(OUT / "home-native.png").convert("RGB"))
            # The pet breathes and sways: its edges move by a pixel or two between the two moments.
            check("home looks as the desktop build draws it", mean < 6 and off < 0.03,
                  "mean difference %.2f, %.1f%% of pixels off" % (mean, 100 * off))

            # Feed the pet: the kitchen, an apple out of the fridge, dragged to its mouth.
            apples = read_save(b, "foodcount.json")["applecount"] if read_save(b, "foodcount.json") else None
            kept = b.evaluate("Module.pimboStorage.kept")
            touch(b, points, "Rbut", 0.6)
            touch(b, points, "Rbut", 0.8)
            touch(b, points, "apple", 0.5)
            start, end = to_page(points["draggableApple"]), to_page(points["pimborig"])
            b.drag([(start[0] + (end[0] - start[0]) * i / 20, start[1] + (end[1] - start[1]) * i / 20) for i in range(21)],
                   step_ms=25)
            time.sleep(2.0)
            b.screenshot(OUT / "fed.png")
            food = read_save(b, "foodcount.json")
            check("a dragged apple feeds the pet", food is not None and apples is not None
                  and food["applecount"] == apples - 1, "apples %s, then %s" % (apples, food and food["applecount"]))
            check("the browser stores the saves after the change", wait_kept(b, kept))
            # The taps unlocked the sound: the home music, made a few notes a frame, plays.
            peak = b.evaluate(PEAK_JS)
            check("the page sounds once it has been touched", peak > 0.01, "peak %.4f" % peak)

            # A reload, and a tab closed at once, keep it.
            seen = len(b.console)
            b.reload()
            b.wait_console("first frame shown", start=seen)
            after = read_save(b, "foodcount.json")
            check("a reload keeps the saves", after == food, "%s, then %s" % (food, after))
            seen = len(b.console)
            b.close_tab_and_reopen(url)
            b.phone(*PHONE)
            b.wait_console("first frame shown", start=seen)
            again = read_save(b, "foodcount.json")
            check("a tab closed at once keeps the saves", again == food, "%s, then %s" % (food, again))

            # A purchase spans two files (the food and the coins). The tab is closed as it is bought,
            # a little later each time: what comes back is the purchase whole or not at all.
            for delay in (0.0, 0.02, 0.05, 0.1, None):
                time.sleep(0.5)
                touch(b, points, "Rbut", 0.6)
                touch(b, points, "Rbut", 0.8)
                for _ in range(3):
                    touch(b, points, "foodRbut", 0.4)
                touch(b, points, "foodPlus", 0.6)
                before = (read_save(b, "foodcount.json")["applecount"], read_save(b, "infos.json")["moneyinfo"])
                kept = b.evaluate("Module.pimboStorage.kept")
                b.tap(*to_page(points["buyApple"]), hold_ms=20)
                if delay is None:  # the last one waits until the browser has it: it is bought
                    wait_kept(b, kept)
                else:
                    time.sleep(delay)
                seen = len(b.console)
                b.close_tab_and_reopen(url)
                b.phone(*PHONE)
                b.wait_console("first frame shown", start=seen)
                after = (read_save(b, "foodcount.json")["applecount"], read_save(b, "infos.json")["moneyinfo"])
                whole = after == before or (after[0] == before[0] + 1 and after[1] < before[1]
                                            and before[1] - after[1] == price(native))
                bought = after != before
                if delay is None:
                    check("a purchase the browser has stored is there after the tab closes", whole and bought,
                          "apples and coins %s, then %s" % (before, after))
                else:
                    check("a tab closed %d ms after a purchase keeps it whole or not at all (%s)"
                          % (delay * 1000, "bought" if bought else "not bought"), whole,
                          "apples and coins %s, then %s" % (before, after))

            # The shop.
            time.sleep(0.5)
            touch_to_scene(b, points, "shop")
            b.screenshot(OUT / "shop.png")
            check("the shop opens", True)

            # Each game: from the hub, a tap starts it; a few seconds of touches. The first is left
            # from its pause panel, the others by opening the page at the hub again (a game may be
            # over by then, and its end panel is another test's).
            touch_to_scene(b, points, "games")
            for n in range(1, 7):
                if n > 1:
                    seen = len(b.console)
                    b.goto(url + "?scene=gamesscene")
                    b.wait_console("first frame shown", start=seen)
                    time.sleep(0.5)
                energy = read_save(b, "infos.json")["energyinfo"]
                touch_to_scene(b, points, "game%d" % n)
                b.tap(*to_page((270, 600)))
                for i in range(12):
                    x = 120 + (i % 3) * 150
                    b.drag([to_page((x, 700)), to_page((x + 60, 650)), to_page((x + 120, 700))], step_ms=40)
                    time.sleep(0.25)
                b.screenshot(OUT / ("game%d.png" % n))
                spent = read_save(b, "infos.json")["energyinfo"]
                check("game %d starts on a tap and takes its energy" % n, spent == energy - 5,
                      "energy %s, then %s" % (energy, spent))
                if n == 1:
                    touch(b, points, "pause%d" % n, 0.6)
                    touch_to_scene(b, points, "menu%d" % n)

            # A second visit plays without the network: the service worker has every file.
            ready = b.evaluate("navigator.serviceWorker.ready.then(r => !!r.active)")
            b.send("Network.enable")
            b.send("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
                   uploadThroughput=-1)
            seen = len(b.console)
            try:
                b.goto(url)
                b.wait_console("first frame shown", start=seen, timeout=30)
                offline = True
            except BrowserError:
                offline = False
            check("a second visit plays offline", ready and offline)
            b.send("Network.emulateNetworkConditions", offline=False, latency=0, downloadThroughput=-1,
                   uploadThroughput=-1)

            errors = [e for e in b.console if e[1] in ("exception", "error")]
            check("no exception or error on the console", not errors, "; ".join(e[2] for e in errors[:3]))
    except BrowserError as e:
        check("the page plays", False, str(e))
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    print("%d passed, %d failed" % (len(passed), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
