"""Starts the Dropbox emulator in a subprocess and wraps its control API, for Python tests and benchmarks.

    with EmulatorProcess(page_size=2) as emulator:
        emulator.put_file("/Notes/a.txt", b"hello")
        tokens = emulator.issue_tokens()
        ...

The emulator's stdin is a pipe held by this object, so the emulator also ends when the Python
process that started it dies.
"""

import json
import os
import ssl
import subprocess
import sys
import urllib.error
import urllib.parse
import urllib.request

EMULATOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "dropbox_emulator.py")


class ControlError(Exception):
    def __init__(self, status, body):
        super().__init__("control call failed with %d: %r" % (status, body[:200]))
        self.status = status
        self.body = body


class EmulatorProcess:
    def __init__(self, cert=None, key=None, ca_file=None, page_size=None, token_lifetime=None,
                 latency_ms=None, app_key=None, seed=None, python=sys.executable, extra_args=()):
        arguments = [python, EMULATOR]
        options = {"--cert": cert, "--key": key, "--page-size": page_size,
                   "--token-lifetime": token_lifetime, "--latency-ms": latency_ms,
                   "--app-key": app_key, "--seed": seed}
        for flag, value in options.items():
            if value is not None:
                arguments += [flag, str(value)]
        arguments += list(extra_args)
        self.process = subprocess.Popen(arguments, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        line = self.process.stdout.readline()
        if not line:
            self.process.wait(5)
            raise RuntimeError("the emulator did not start (exit code %s)" % self.process.returncode)
        self.urls = json.loads(line)
        self.context = None
        if self.urls["api"].startswith("https:"):
            self.context = ssl.create_default_context(cafile=ca_file)

    @property
    def api_host(self):
        return urllib.parse.urlsplit(self.urls["api"]).netloc

    @property
    def content_host(self):
        return urllib.parse.urlsplit(self.urls["content"]).netloc

    def close(self):
        self.process.stdin.close()
        if self.process.poll() is None:
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    # ---- control calls -----------------------------------------------------------------

    def control(self, method, name, value=None, query=None, data=None):
        url = self.urls["control"] + "/" + name
        if query:
            url += "?" + urllib.parse.urlencode(query)
        if value is not None:
            data = json.dumps(value).encode("utf-8")
        request = urllib.request.Request(url, data=data, method=method)
        try:
            with urllib.request.urlopen(request, context=self.context, timeout=30) as reply:
                body = reply.read()
                if reply.headers.get("Content-Type") == "application/json":
                    return json.loads(body)
                return body
        except urllib.error.HTTPError as error:
            raise ControlError(error.code, error.read()) from None

    def reset(self):
        self.control("POST", "reset", {})

    def tree(self):
        return self.control("GET", "tree")["entries"]

    def file(self, path):
        return self.control("GET", "file", query={"path": path})

    def put_file(self, path, data, client_modified=None):
        query = {"path": path}
        if client_modified:
            query["client_modified"] = client_modified
        return self.control("PUT", "file", query=query, data=data)

    def mkdir(self, path):
        return self.control("POST", "mkdir", {"path": path})

    def delete(self, path):
        return self.control("POST", "delete", {"path": path})

    def move(self, from_path, to_path):
        return self.control("POST", "move", {"from_path": from_path, "to_path": to_path})

    def configure(self, **settings):
        return self.control("POST", "config", settings)

    def add_fault(self, **fault):
        return self.control("POST", "faults", fault)

    def clear_faults(self):
        self.control("DELETE", "faults")

    def held(self):
        return self.control("GET", "held")["held"]

    def release(self):
        return self.control("POST", "release", {})["released"]

    def log(self):
        return self.control("GET", "log")["requests"]

    def clear_log(self):
        self.control("DELETE", "log")

    def issue_tokens(self):
        return self.control("POST", "tokens", {})

    def expire_tokens(self):
        self.control("POST", "expire_tokens", {})
