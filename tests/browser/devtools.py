"""Headless Chromium driven through its DevTools protocol, spoken over a
pipe (--remote-debugging-pipe): the test calls the browser's own domains
(DOM, CSS, Page, Emulation, DOMSnapshot), and no script runs in the page.
Started with an empty profile in a folder of the test's, HOME pointed there
too, so that it runs as any user."""
import fcntl
import json
import os
import select
import subprocess
import time

TIMEOUT = 60  # seconds for any one answer of the browser: a hang, not a timing


class Fault(Exception):
    pass


def check(condition, reason):
    if not condition:
        raise Fault(reason)


class CannotStart(Exception):
    """The browser ended before it answered: the reason is in its log."""


class Browser:
    """Headless Chromium driven over its DevTools pipe (fd 3 in, fd 4 out)."""

    def __init__(self, chromium, folder):
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()
        # Above the standard descriptors, so that dup2 onto 3 and 4 never meets itself.
        high_read = fcntl.fcntl(to_browser_read, fcntl.F_DUPFD_CLOEXEC, 10)
        high_write = fcntl.fcntl(from_browser_write, fcntl.F_DUPFD_CLOEXEC, 10)

        def onto_3_and_4():
            os.dup2(high_read, 3)
            os.dup2(high_write, 4)

        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + os.path.join(folder, "profile"), "--remote-debugging-pipe",
                 "--hide-scrollbars", "--force-device-scale-factor=1"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # the sandbox refuses to run as root
        self.log_path = os.path.join(folder, "chromium.log")
        env = dict(os.environ, HOME=folder, XDG_CONFIG_HOME=folder, XDG_CACHE_HOME=folder)
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([chromium] + flags + ["about:blank"], stdin=subprocess.DEVNULL,
                                            stdout=log, stderr=log, preexec_fn=onto_3_and_4, close_fds=False,
                                            env=env)
        for fd in (to_browser_read, from_browser_write, high_read, high_write):
            os.close(fd)
        self.next_id = 0
        self.buffer = b""
        self.events = []
        self.session = None
        self.answered = False

    def log(self):
        with open(self.log_path, errors="replace") as log:
            return log.read()[-3000:]

    def message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            check(left > 0, "the browser did not answer in %d s" % TIMEOUT)
            ready, _, _ = select.select([self.from_browser], [], [], left)
            if ready:
                chunk = os.read(self.from_browser, 1 << 16)
                if not chunk and not self.answered:
                    raise CannotStart("Chromium ended before it answered:\n" + self.log())
                check(chunk, "the browser ended:\n" + self.log())
                self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\0", 1)
        self.answered = True
        return json.loads(text)

    def call(self, method, **params):
        self.next_id += 1
        request = {"id": self.next_id, "method": method, "params": params}
        if self.session is not None and not method.startswith(("Target.", "Browser.")):
            request["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(request).encode() + b"\0")
        deadline = time.monotonic() + TIMEOUT
        while True:
            answer = self.message(deadline)
            if answer.get("id") == self.next_id:
                check("error" not in answer, "%s: %s" % (method, answer.get("error")))
                return answer["result"]
            if "method" in answer:
                self.events.append(answer)

    def wait_for(self, method):
        deadline = time.monotonic() + TIMEOUT
        while True:
            for event in self.events:
                if event["method"] == method:
                    self.events.remove(event)
                    return event
            self.events.append(self.message(deadline))

    def attach_to_page(self):
        pages = [target for target in self.call("Target.getTargets")["targetInfos"] if target["type"] == "page"]
        check(pages, "no page in the browser")
        self.session = self.call("Target.attachToTarget", targetId=pages[0]["targetId"], flatten=True)["sessionId"]

    def close(self):
        try:
            self.call("Browser.close")
            self.process.wait(timeout=10)
        except (Fault, subprocess.TimeoutExpired, OSError):
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)
