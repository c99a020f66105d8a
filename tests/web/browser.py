#!/usr/bin/env python3
"""Headless chromium driver for testing and measuring the browser build.

    with serve("build/web") as url, Browser() as b:
        b.phone(); b.goto(url); b.wait_console("first frame shown")
        b.tap(195, 422); b.screenshot("/tmp/shot.png")

CLI:  browser.py shot URL|FOLDER out.png [--phone] [--wait TEXT]
      browser.py console URL|FOLDER --wait TEXT
"""
import asyncio, base64, contextlib, functools, http.server, itertools, json, os, re, shutil
import signal, subprocess, sys, tempfile, threading, time

try:
    import websockets
except ImportError:  # a python outside Debian's (pyenv) can still use Debian's package
    sys.path.append("/usr/lib/python3/dist-packages")
    import websockets

CHROMIUM = "/usr/bin/chromium"
# WebGL headless runs on SwiftShader. Without this flag chromium still falls back to it but warns
# the fallback is going away; --use-angle=swiftshader adds ~0.5 s to the first context and
# --use-gl=swiftshader gives no WebGL at all.
GL_FLAGS = ["--enable-unsafe-swiftshader"]


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".mjs": "text/javascript", ".data": "application/octet-stream",
                      ".webmanifest": "application/manifest+json", ".json": "application/json"}

    def end_headers(self):
        # Always revalidate, so a revisit measures the service worker's cache, not the HTTP cache.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, *args):
        pass


@contextlib.contextmanager
def serve(folder, port=0):
    """Serve folder on 127.0.0.1 at `port` (a free one for 0); yields the base URL ending in '/'."""
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", port), functools.partial(Quiet, directory=os.fspath(folder)))
    server.daemon_threads = True
    server.handle_error = lambda *a: None  # the browser dropping a connection is not news
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        yield "http://127.0.0.1:%d/" % server.server_address[1]
    finally:
        server.shutdown()
        server.server_close()


class BrowserError(RuntimeError):
    pass


def _arg_text(arg):
    """A console argument as the page's console would print it (true, not True)."""
    v = arg.get("value", arg.get("unserializableValue", arg.get("description", arg["type"])))
    return v if isinstance(v, str) else json.dumps(v)


class Browser:
    def __init__(self, user_data_dir=None, extra_flags=(), timeout=30):
        self.timeout = timeout
        self.console = []      # (seconds since navigation, kind, text), across navigations
        self._nav_start = 0    # index into console where the current navigation begins
        self._t0 = time.monotonic()
        self._sizes = {}       # url -> encoded bytes since navigation
        self._urls = {}        # requestId -> url
        self._counts = {}      # event name -> times seen on the page session
        self._workers = {}     # service worker session -> its script URL
        self._cond = threading.Condition()
        self._pending, self._ids, self._stderr = {}, itertools.count(1), []
        self._session = self._target = self._phone = None
        self._crashed = False
        self._own_dir = user_data_dir is None
        self.user_data_dir = user_data_dir or tempfile.mkdtemp(prefix="pimbo-chromium-")
        self._proc = self._loop = self._ws = None
        try:
            self._launch(list(extra_flags))
        except BaseException:
            self.close()
            raise

    # ---- process and connection
    def _launch(self, extra):
        version = subprocess.run([CHROMIUM, "--version"], capture_output=True, text=True).stdout
        major = int(re.search(r"(\d+)\.", version).group(1))
        flags = ["--headless=new" if major >= 109 else "--headless", "--remote-debugging-port=0",
                 "--user-data-dir=" + self.user_data_dir, "--no-first-run",
                 "--no-default-browser-check", "--disable-background-timer-throttling",
                 "--disable-renderer-backgrounding", *GL_FLAGS, *extra]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        self.launched_at = time.monotonic()  # for launch-to-first-frame timings
        self._proc = subprocess.Popen([CHROMIUM, *flags, "about:blank"], stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                      text=True, start_new_session=True)
        found = threading.Event()
        ws_url = []

        def drain():  # keep reading stderr for good, or chromium blocks on a full pipe
            for line in self._proc.stderr:
                self._stderr = (self._stderr + [line.rstrip()])[-30:]
                m = re.search(r"DevTools listening on (ws://\S+)", line)
                if m:
                    ws_url.append(m.group(1))
                    found.set()
            found.set()
        threading.Thread(target=drain, daemon=True).start()
        if not found.wait(self.timeout) or not ws_url:
            raise BrowserError("chromium gave no DevTools URL; stderr:\n" + "\n".join(self._stderr))
        self._loop = asyncio.new_event_loop()
        threading.Thread(target=self._loop.run_forever, daemon=True).start()
        self._run(self._connect(ws_url[0]))
        self.send("Target.setDiscoverTargets", discover=True)
        pages = [t for t in self.send("Target.getTargets")["targetInfos"] if t["type"] == "page"]
        self._attach(pages[0]["targetId"] if pages else
                     self.send("Target.createTarget", url="about:blank")["targetId"])

    def _run(self, coro, timeout=None):
        return asyncio.run_coroutine_threadsafe(coro, self._loop).result(timeout or self.timeout)

    async def _connect(self, url):
        # Screenshots arrive as one big message; CDP needs no keepalive pings.
        self._ws = await websockets.connect(url, max_size=None, ping_interval=None)
        self._reader = asyncio.ensure_future(self._read())

    async def _read(self):
        with contextlib.suppress(websockets.ConnectionClosed):
            async for raw in self._ws:
                msg = json.loads(raw)
                if "id" in msg:
                    fut = self._pending.pop(msg["id"], None)
                    if fut and not fut.done():
                        fut.set_result(msg)
                else:
                    self._on_event(msg["method"], msg.get("params", {}), msg.get("sessionId"))
        for fut in self._pending.values():  # chromium went away: fail the waiters now
            if not fut.done():
                fut.set_result({"error": {"message": "connection to chromium closed"}})

    async def _send(self, msg):
        fut = self._loop.create_future()
        self._pending[msg["id"]] = fut
        await self._ws.send(json.dumps(msg))
        return await fut

    def send(self, method, session=None, timeout=None, **params):
        """One CDP command; Target and Browser go to the browser, the rest to the page."""
        msg = {"id": next(self._ids), "method": method, "params": params}
        if session or not method.startswith(("Target.", "Browser.")):
            msg["sessionId"] = session or self._session
        try:
            reply = self._run(self._send(msg), timeout)
        except TimeoutError:
            raise BrowserError("no reply to %s within %ss%s" % (method, timeout or self.timeout,
                                                                self._tail())) from None
        except websockets.ConnectionClosed:
            raise BrowserError("chromium closed the connection during " + method) from None
        if "error" in reply:
            raise BrowserError("%s failed: %s" % (method, reply["error"].get("message")))
        return reply.get("result", {})

    def _attach(self, target_id):
        self._target, self._crashed = target_id, False
        self._session = self.send("Target.attachToTarget", targetId=target_id,
                                  flatten=True)["sessionId"]
        for domain in ("Page", "Runtime", "Log", "Network", "Performance", "Inspector"):
            self.send(domain + ".enable")
        if self._phone:
            self.phone(*self._phone)

    # ---- events (run on the asyncio thread)
    def _on_event(self, method, p, session):
        if method == "Target.targetCreated" and p["targetInfo"]["type"] == "service_worker":
            # The worker's own fetches (precaching) count towards what a visit costs.
            self._loop.create_task(self._attach_worker(p["targetInfo"]))
        if session is None:
            return
        if method == "Page.javascriptDialogOpening":
            # alert() or a beforeunload prompt would stall navigation and input; accept it.
            self._loop.create_task(self._send({
                "id": next(self._ids), "method": "Page.handleJavaScriptDialog",
                "params": {"accept": True}, "sessionId": session}))
        with self._cond:
            t = round(time.monotonic() - self._t0, 3)
            if method == "Runtime.consoleAPICalled" and session == self._session:
                text = " ".join(map(_arg_text, p["args"]))
                self.console.append((t, p["type"], text))
            elif method == "Runtime.exceptionThrown" and session == self._session:
                d = p["exceptionDetails"]
                self.console.append((t, "exception", d.get("exception", {}).get(
                    "description", d.get("text", ""))))
            elif method == "Page.javascriptDialogOpening" and session == self._session:
                self.console.append((t, "dialog", p["type"] + ": " + p["message"]))
            elif method == "Log.entryAdded" and session == self._session:
                self.console.append((t, "log." + p["entry"]["level"], p["entry"]["text"]))
            elif method == "Inspector.targetCrashed" and session == self._session:
                self.console.append((t, "crash", "the page's renderer crashed"))
                self._crashed = True
            elif method in ("Network.requestWillBeSent", "Network.responseReceived"):
                self._urls[p["requestId"]] = p.get("request", p.get("response", {}))["url"]
            elif method == "Network.loadingFinished":
                # A worker's own script was fetched before we attached: name it by the worker.
                url = self._urls.get(p["requestId"], self._workers.get(session, p["requestId"]))
                self._sizes[url] = self._sizes.get(url, 0) + int(p["encodedDataLength"])
            if session == self._session:
                self._counts[method] = self._counts.get(method, 0) + 1
            self._cond.notify_all()

    async def _attach_worker(self, info):
        with contextlib.suppress(Exception):
            r = await self._send({"id": next(self._ids), "method": "Target.attachToTarget",
                                  "params": {"targetId": info["targetId"], "flatten": True}})
            self._workers[r["result"]["sessionId"]] = info["url"]
            await self._send({"id": next(self._ids), "method": "Network.enable", "params": {},
                              "sessionId": r["result"]["sessionId"]})

    def _tail(self, n=12):
        lines = ["  %7.3fs %s: %s" % e for e in self.console[-n:]]
        return "; last console lines:\n" + ("\n".join(lines) or "  (none)")

    def _wait(self, what, ready, timeout):
        deadline = time.monotonic() + (timeout or self.timeout)
        with self._cond:
            while True:
                result = ready()
                if result is not None:
                    return result
                left = deadline - time.monotonic()
                if self._proc.poll() is not None or self._crashed:
                    raise BrowserError("%s while waiting for %s%s" % (
                        "the page crashed" if self._crashed else "chromium exited", what,
                        self._tail()))
                if left <= 0:
                    raise BrowserError("timed out after %ss waiting for %s%s"
                                       % (timeout or self.timeout, what, self._tail()))
                self._cond.wait(min(left, 0.5))

    # ---- page control
    def phone(self, width=390, height=844, dpr=3):
        self._phone = (width, height, dpr)
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=dpr, mobile=True, screenWidth=width, screenHeight=height)
        self.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
        major = self.send("Browser.getVersion")["product"].split("/")[1].split(".")[0]
        self.send("Emulation.setUserAgentOverride", platform="Linux armv8l", userAgent=(
            "Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) "
            "Chrome/%s.0.0.0 Mobile Safari/537.36" % major))

    def _navigate(self, action, timeout):
        with self._cond:
            loads = self._counts.get("Page.loadEventFired", 0)
            self._t0, self._nav_start = time.monotonic(), len(self.console)
            self._sizes, self._urls = {}, {}
        action()
        self._wait("the page's load event", lambda: True if self._counts.get(
            "Page.loadEventFired", 0) > loads else None, timeout)

    def goto(self, url, timeout=None):
        def nav():
            r = self.send("Page.navigate", url=url)
            if r.get("errorText"):
                raise BrowserError("navigating to %s: %s" % (url, r["errorText"]))
        self._navigate(nav, timeout)

    def reload(self, timeout=None):
        self._navigate(lambda: self.send("Page.reload"), timeout)

    def wait_console(self, text, timeout=None, start=None):
        """Wait for a console line containing text, from index start (default: this navigation)."""
        first = self._nav_start if start is None else start
        return self._wait("console text %r" % text, lambda: next(
            (e for e in self.console[first:] if text in e[2]), None), timeout)

    def tap(self, x, y, hold_ms=50):
        self.drag([(x, y)], hold_ms)

    def drag(self, points, step_ms=16):
        """One finger down at points[0], moved through the rest, lifted; CSS pixels."""
        for i, (x, y) in enumerate(points):
            self.send("Input.dispatchTouchEvent", type="touchMove" if i else "touchStart",
                      touchPoints=[{"x": x, "y": y}])
            time.sleep(step_ms / 1000)
        self.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def click(self, x, y):
        self.send("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def evaluate(self, js, timeout=None):
        r = self.send("Runtime.evaluate", expression=js, awaitPromise=True, returnByValue=True,
                      timeout=timeout)
        if "exceptionDetails" in r:
            d = r["exceptionDetails"]
            raise BrowserError("evaluate threw: " + d.get("exception", {}).get(
                "description", d.get("text", "")))
        return r["result"].get("value")

    def screenshot(self, path):
        with open(path, "wb") as f:
            f.write(base64.b64decode(self.send("Page.captureScreenshot", format="png")["data"]))
        return path

    def metrics(self):
        return {m["name"]: m["value"] for m in self.send("Performance.getMetrics")["metrics"]}

    def transfer_sizes(self):
        with self._cond:
            return dict(self._sizes)

    def set_visibility(self, hidden):
        # Minimising the headless window flips document.visibilityState both ways. Focus
        # emulation changes nothing; a 'frozen' lifecycle hides but 'active' never shows again.
        window = self.send("Browser.getWindowForTarget", targetId=self._target)
        self.send("Browser.setWindowBounds", windowId=window["windowId"],
                  bounds={"windowState": "minimized" if hidden else "normal"})

    def close_tab_and_reopen(self, url, timeout=None):
        old = self._target
        new = self.send("Target.createTarget", url="about:blank")["targetId"]
        self.send("Target.closeTarget", targetId=old)
        self._attach(new)
        self.goto(url, timeout)

    # ---- shutdown
    def close(self):
        if self._proc and self._proc.poll() is None:
            if self._ws:
                with contextlib.suppress(Exception):  # a clean exit flushes the profile to disk
                    self.send("Browser.close", timeout=5)
                with contextlib.suppress(subprocess.TimeoutExpired):
                    self._proc.wait(5)
            with contextlib.suppress(ProcessLookupError):
                os.killpg(self._proc.pid, signal.SIGKILL)
            self._proc.wait()
        if self._loop:
            self._loop.call_soon_threadsafe(self._loop.stop)
        if self._own_dir:
            shutil.rmtree(self.user_data_dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def main(argv=None):
    import argparse
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("command", choices=["shot", "console", "serve"])
    ap.add_argument("url", help="a URL, or a folder to serve")
    ap.add_argument("out", nargs="?", help="PNG path (shot)")
    ap.add_argument("--phone", action="store_true")
    ap.add_argument("--wait", help="console text to wait for")
    ap.add_argument("--timeout", type=float, default=30)
    ap.add_argument("--port", type=int, default=8000, help="serve: the port on 127.0.0.1")
    a = ap.parse_args(argv)
    if a.command == "serve":
        with serve(a.url, a.port) as url:
            print("serving %s at %s (Ctrl+C stops)" % (a.url, url), flush=True)
            with contextlib.suppress(KeyboardInterrupt):
                threading.Event().wait()
        return 0
    if a.command == "shot" and not a.out:
        ap.error("shot needs an output path")
    status = 0
    with contextlib.ExitStack() as stack:
        url = stack.enter_context(serve(a.url)) if os.path.isdir(a.url) else a.url
        b = stack.enter_context(Browser(timeout=a.timeout))
        if a.phone:
            b.phone()
        b.goto(url)
        try:
            if a.wait:
                b.wait_console(a.wait)
        except BrowserError as e:
            print(e, file=sys.stderr)
            status = 1
        if a.command == "shot":
            print(b.screenshot(a.out))
        else:
            print("\n".join("%8.3fs %-11s %s" % e for e in b.console))
    return status


if __name__ == "__main__":
    sys.exit(main())
