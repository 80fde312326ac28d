"""Headless Chromium driven over its DevTools protocol on a pipe (--remote-debugging-pipe:
JSON messages ending in a NUL byte, commands on descriptor 3, replies and events on 4), so a
test needs no WebSocket client and no port of its own. One page, WebGL 2 on SwiftShader."""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    def __init__(self, width=1024, height=1100):
        self.profile = tempfile.mkdtemp(prefix="layercd-chromium-")
        to_child_r, self._to_child = os.pipe()
        self._from_child, from_child_w = os.pipe()
        # The child's descriptors 3 and 4 must be the pipe ends, whatever numbers they have here.
        def wire():
            os.dup2(to_child_r, 3)
            os.dup2(from_child_w, 4)
        self.proc = subprocess.Popen(
            [find_chromium(), "--headless=new", "--no-sandbox", "--use-angle=swiftshader",
             "--enable-unsafe-swiftshader", "--remote-debugging-pipe", "--no-first-run",
             "--no-default-browser-check", "--disable-gpu-sandbox",
             "--user-data-dir=" + self.profile, "--window-size=%d,%d" % (width, height),
             "about:blank"],
            close_fds=False, preexec_fn=wire,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_child_r)
        os.close(from_child_w)
        self._next_id = 0
        self._replies = {}
        self.console = []  # console lines of the page, in order
        self._cond = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()
        targets = self.command("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.command("Target.attachToTarget", targetId=page["targetId"],
                                    flatten=True)["sessionId"]
        self.page("Runtime.enable")
        self.page("Page.enable")
        self.page("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=1, mobile=False)

    def _read(self):
        buffer = b""
        while True:
            chunk = os.read(self._from_child, 1 << 16)
            if not chunk:
                break
            buffer += chunk
            while b"\0" in buffer:
                raw, buffer = buffer.split(b"\0", 1)
                message = json.loads(raw)
                with self._cond:
                    if "id" in message:
                        self._replies[message["id"]] = message
                    elif message.get("method") == "Runtime.consoleAPICalled":
                        args = message["params"]["args"]
                        self.console.append(" ".join(str(a.get("value", "")) for a in args))
                    self._cond.notify_all()
        with self._cond:
            self._replies[None] = {"error": "chromium closed its pipe"}
            self._cond.notify_all()

    def command(self, method, session=None, timeout=60, **params):
        with self._cond:
            self._next_id += 1
            ident = self._next_id
        message = {"id": ident, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self._to_child, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        with self._cond:
            while ident not in self._replies and None not in self._replies:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(method)
                self._cond.wait(left)
            reply = self._replies.pop(ident, None) or self._replies[None]
        if "error" in reply:
            raise RuntimeError("%s: %s" % (method, reply["error"]))
        return reply["result"]

    def page(self, method, **params):
        return self.command(method, session=self.session, **params)

    def evaluate(self, expression):
        result = self.page("Runtime.evaluate", expression=expression, returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, timeout=60):
        """Polls a page expression until it is truthy; its value, or TimeoutError. An
        expression that throws (the page not there yet) counts as false."""
        deadline = time.monotonic() + timeout
        problem = ""
        while time.monotonic() < deadline:
            try:
                value = self.evaluate(expression)
                if value:
                    return value
            except RuntimeError as error:
                problem = " (last: %s)" % str(error)[:300]
            time.sleep(0.05)
        raise TimeoutError("page never had %s%s" % (expression, problem))

    def navigate(self, url):
        """Loads url and returns once its document is the page's."""
        self.console.clear()
        self.page("Page.navigate", url=url)
        self.wait_for("location.href === %s && document.readyState !== 'loading'" %
                      json.dumps(url), 30)

    def key(self, char):
        """One key press as a user's: down (with its text), up."""
        code = "Key" + char.upper() if char.isalpha() else ""
        vk = ord(char.upper())
        self.page("Input.dispatchKeyEvent", type="keyDown", key=char, code=code, text=char,
                  unmodifiedText=char, windowsVirtualKeyCode=vk, nativeVirtualKeyCode=vk)
        self.page("Input.dispatchKeyEvent", type="keyUp", key=char, code=code,
                  windowsVirtualKeyCode=vk, nativeVirtualKeyCode=vk)

    def screenshot(self, path, width, height):
        data = self.page("Page.captureScreenshot", format="png",
                         clip={"x": 0, "y": 0, "width": width, "height": height, "scale": 1})
        with open(path, "wb") as out:
            out.write(base64.b64decode(data["data"]))

    def close(self):
        try:
            self.command("Browser.close", timeout=10)
        except (RuntimeError, TimeoutError, OSError):
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)
