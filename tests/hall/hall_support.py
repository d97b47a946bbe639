"""The hall as a real process for the server's tests: started on free loopback ports with a database of its
own in a temporary folder, spoken to over HTTP with bounded timeouts, and stopped by a signal."""
import http.client
import json
import os
import queue
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time

HALL = os.environ["GQ_HALL"]
REPLAYS = os.environ["GQ_HALL_REPLAYS"]
TEST_DATA = os.environ["GQ_TEST_DATA"]
# With a PostgreSQL for the tests (postgres.sh wrote its socket folder into this file), each hall gets a fresh
# database of it; else an SQLite file of its own.
POSTGRES_INFO = os.environ.get("GQ_HALL_POSTGRES_INFO")
POSTGRES_BIN = "/usr/lib/postgresql/15/bin"
databases_made = 0
# Every wait of these tests is bounded: a request, a start, an end.
REQUEST_SECONDS = 30
START_SECONDS = 30


def replay(name):
    with open(os.path.join(REPLAYS, name), "rb") as file:
        return file.read()


def test_data(name):
    with open(os.path.join(TEST_DATA, name), "rb") as file:
        return file.read()


def variant(bytes_, number):
    """Another run with the same play: the speed answer written with `number` leading zeros, which the
    game reads as the same speed but the hall counts as other inputs."""
    edited, count = re.subn(rb'answer "(\d+)"\n(answer "\d")', lambda m: b'answer "' + b"0" * number +
                            m.group(1) + b'"\n' + m.group(2), bytes_, count=1)
    assert count == 1
    return edited


def fresh_database(folder):
    global databases_made
    if not POSTGRES_INFO:
        return "sqlite:" + os.path.join(folder, "hall.sqlite")
    with open(POSTGRES_INFO) as info:
        sockets = info.read().strip()
    databases_made += 1
    name = "hall_%d_%d" % (os.getpid(), databases_made)
    createdb = os.path.join(POSTGRES_BIN, "createdb")
    if not os.path.exists(createdb):
        createdb = "createdb"
    subprocess.run([createdb, "-h", sockets, "-U", "hall", name], check=True, timeout=60)
    return "postgresql://hall@/%s?host=%s" % (name, sockets)


def token(number=0):
    return "test-token-%04d-abcdefghijklmnop" % number


class Hall:
    def __init__(self, database=None, extra=(), folder=None):
        self.own_folder = folder is None
        self.folder = folder or tempfile.mkdtemp(prefix="glimmerquake-hall-test-")
        self.database = database or fresh_database(self.folder)
        self.extra = list(extra)
        self.lines = queue.Queue()
        self.log = []
        self.process = None

    def start(self):
        self.process = subprocess.Popen(
            [HALL, "--listen", "127.0.0.1:0", "--metrics-listen", "127.0.0.1:0", "--database", self.database,
             "--site", os.path.join(self.folder, "no-site")] + self.extra,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=self.folder)
        threading.Thread(target=self._drain, daemon=True).start()
        first = self.lines.get(timeout=START_SECONDS)
        found = re.search(r"table on http://127\.0\.0\.1:(\d+)/, metrics on http://127\.0\.0\.1:(\d+)/", first)
        assert found, first + self.process.stderr.read().decode()
        self.port, self.metrics_port = int(found.group(1)), int(found.group(2))
        return self

    def _drain(self):
        for line in self.process.stdout:
            text = line.decode("utf-8", "replace").rstrip("\n")
            self.log.append(text)
            self.lines.put(text)

    def request(self, method, path, body=None, headers=None, port=None):
        connection = http.client.HTTPConnection("127.0.0.1", port or self.port, timeout=REQUEST_SECONDS)
        try:
            connection.request(method, path, body=body, headers=headers or {})
            answer = connection.getresponse()
            return answer.status, dict(answer.getheaders()), answer.read()
        finally:
            connection.close()

    def post(self, bytes_, token_=None):
        headers = {"Content-Type": "text/plain"}
        if token_ is not None:
            headers["Authorization"] = "Bearer " + token_
        status, headers, body = self.request("POST", "/api/v1/entries", bytes_, headers)
        return status, headers, json.loads(body)

    def get_json(self, path):
        status, _, body = self.request("GET", path)
        return status, json.loads(body)

    def stop(self, sig=signal.SIGTERM):
        self.process.send_signal(sig)
        code = self.process.wait(timeout=START_SECONDS)
        self.process.stdout.close()
        self.process.stderr.close()
        return code

    def cleanup(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=START_SECONDS)
        if self.process:
            self.process.stdout.close()
            self.process.stderr.close()
        if self.own_folder:
            shutil.rmtree(self.folder, ignore_errors=True)
