"""Headless Firefox driven through WebDriver BiDi, the protocol its
--remote-debugging-port serves over a WebSocket on the loopback address
(the WebSocket spoken here with the standard library: text frames, masked
from the client). Started with a fresh profile in a folder of the test's
(-profile DIR -no-remote), HOME pointed there too, so that it runs as any
user; port 0 lets Firefox choose a free port, which it writes into the
profile (WebDriverBiDiServer.json).

Also what the test needs without the protocol: Firefox's own headless
--screenshot of a page at a width."""
import base64
import json
import os
import socket
import struct
import subprocess
import time

from devtools import CannotStart, Fault, check

TIMEOUT = 60  # seconds for any one answer: a hang, not a timing

# Kept from reaching out: no updates, no studies, no reports, no first-run pages.
PREFERENCES = {
    "app.update.disabledForTesting": True,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.healthreport.uploadEnabled": False,
    "toolkit.telemetry.enabled": False,
    "app.normandy.enabled": False,
    "network.connectivity-service.enabled": False,
    "network.captive-portal-service.enabled": False,
    "browser.safebrowsing.update.enabled": False,
    "extensions.update.enabled": False,
    "services.settings.server": "data:,",
    "messaging-system.rsexperimentloader.enabled": False,
}


def new_profile(folder, name, preferences=None):
    """A profile folder with the preferences above and any given."""
    profile = os.path.join(folder, name)
    os.makedirs(profile, exist_ok=True)
    with open(os.path.join(profile, "user.js"), "w") as prefs:
        for key, value in dict(PREFERENCES, **(preferences or {})).items():
            prefs.write("user_pref(%s, %s);\n" % (json.dumps(key), json.dumps(value)))
    return profile


def environment(folder):
    return dict(os.environ, HOME=folder, XDG_CONFIG_HOME=folder, XDG_CACHE_HOME=folder, MOZ_CRASHREPORTER_DISABLE="1")


def screenshot(firefox, folder, url, width, height, preferences=None, name="shot"):
    """The PNG that firefox --headless --screenshot writes of url at width x height."""
    profile = new_profile(folder, "profile-" + name, preferences)
    path = os.path.join(folder, name + ".png")
    log_path = os.path.join(folder, name + ".log")
    with open(log_path, "wb") as log:
        try:
            run = subprocess.run([firefox, "--headless", "-no-remote", "-profile", profile,
                                  "--window-size=%d,%d" % (width, height), "--screenshot", path, url],
                                 stdin=subprocess.DEVNULL, stdout=log, stderr=log, env=environment(folder),
                                 timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Fault("firefox --screenshot did not end in %d s" % TIMEOUT)
    with open(log_path, errors="replace") as log:
        said = log.read()[-3000:]
    if run.returncode != 0 or not os.path.exists(path):
        raise CannotStart("firefox --screenshot ended with %d:\n%s" % (run.returncode, said))
    with open(path, "rb") as png:
        return png.read()


class WebSocket:
    def __init__(self, host, port, path):
        self.sock = socket.create_connection((host, port), timeout=TIMEOUT)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(("GET %s HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                           "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n"
                           % (path, host, port, key)).encode())
        self.buffer = b""
        while b"\r\n\r\n" not in self.buffer:
            chunk = self.sock.recv(4096)
            check(chunk, "the WebSocket closed in its handshake")
            self.buffer += chunk
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        check(head.split(b"\r\n")[0].split(b" ")[1] == b"101", "the WebSocket refused: %r" % head[:200])

    def send(self, text):
        payload = text.encode()
        header = bytes([0x81])  # a final text frame
        if len(payload) < 126:
            header += bytes([0x80 | len(payload)])
        elif len(payload) < 1 << 16:
            header += bytes([0x80 | 126]) + struct.pack(">H", len(payload))
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", len(payload))
        mask = os.urandom(4)
        self.sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

    def take(self, count):
        while len(self.buffer) < count:
            chunk = self.sock.recv(1 << 20)
            check(chunk, "the WebSocket closed")
            self.buffer += chunk
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def receive(self):
        message = b""
        while True:
            first, second = self.take(2)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack(">H", self.take(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self.take(8))[0]
            mask = self.take(4) if second & 0x80 else None
            payload = self.take(length)
            if mask:
                payload = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
            opcode = first & 0x0F
            if opcode == 8:
                raise Fault("the browser closed the WebSocket")
            if opcode == 9:  # ping: answered, then on
                continue
            message += payload
            if first & 0x80 and opcode in (0, 1):
                return message.decode()

    def close(self):
        self.sock.close()


class Firefox:
    """One headless Firefox with one top-level page, driven over BiDi."""

    def __init__(self, firefox, folder):
        profile = new_profile(folder, "profile-bidi")
        self.log_path = os.path.join(folder, "firefox.log")
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([firefox, "--headless", "-no-remote", "-profile", profile,
                                             "--remote-debugging-port=0", "about:blank"],
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                            env=environment(folder))
        self.socket = None
        self.next_id = 0
        port_file = os.path.join(profile, "WebDriverBiDiServer.json")
        deadline = time.monotonic() + TIMEOUT
        while True:
            if self.process.poll() is not None:
                raise CannotStart("Firefox ended with %d before it served BiDi:\n%s" % (self.process.returncode, self.log()))
            if time.monotonic() > deadline:
                self.close()
                raise CannotStart("Firefox served no BiDi in %d s:\n%s" % (TIMEOUT, self.log()))
            try:
                with open(port_file) as server:
                    port = json.load(server)["ws_port"]
                break
            except (OSError, ValueError, KeyError):
                time.sleep(0.1)
        try:
            self.socket = WebSocket("127.0.0.1", port, "/session")
        except (OSError, Fault) as error:
            self.close()
            raise CannotStart("Firefox's BiDi WebSocket: %s" % error)
        self.call("session.new", capabilities={})
        contexts = self.call("browsingContext.getTree")["contexts"]
        check(contexts, "no page in Firefox")
        self.context = contexts[0]["context"]

    def log(self):
        with open(self.log_path, errors="replace") as log:
            return log.read()[-3000:]

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            answer = json.loads(self.socket.receive())
            if answer.get("id") == self.next_id:
                check(answer.get("type") != "error", "%s: %s %s" % (method, answer.get("error"), answer.get("message")))
                return answer["result"]

    def open(self, url, width, height):
        self.call("browsingContext.setViewport", context=self.context, viewport={"width": width, "height": height})
        self.call("browsingContext.navigate", context=self.context, url=url, wait="complete")

    def evaluate(self, function, *arguments):
        """function (JavaScript source) called with arguments (JSON values) in
        a sandbox of the page, apart from the page's own scripts (it has
        none); its result as a JSON value (it returns JSON.stringify of it)."""
        result = self.call("script.callFunction", functionDeclaration=function, awaitPromise=False,
                           target={"context": self.context, "sandbox": "test"},
                           arguments=[{"type": "string", "value": json.dumps(argument)} for argument in arguments])
        check(result.get("type") == "success", "a script of the test failed: %r" % result.get("exceptionDetails"))
        return json.loads(result["result"]["value"])

    def screenshot(self):
        return base64.b64decode(self.call("browsingContext.captureScreenshot", context=self.context)["data"])

    def print_pdf(self):
        return base64.b64decode(self.call("browsingContext.print", context=self.context, background=False)["data"])

    def close(self):
        if self.socket is not None:
            try:
                self.call("browser.close")
            except (Fault, OSError):
                pass
            self.socket.close()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
