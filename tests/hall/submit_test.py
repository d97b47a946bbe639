"""The desktop's --submit and --delete (app/hall_client.cpp) as the real glimmerquake binary against a real
glimmerquake-hall on loopback: the answers and their exit codes, the local check before any request, the
hall's reasons through the game's echo rule, the token file."""
import http.server
import json
import os
import re
import shutil
import socket
import ssl
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hall_support import Hall, replay, token, variant  # noqa: E402

GAME = os.environ["GQ_GAME"]
RUN_SECONDS = 60
TOKEN_LINE = re.compile(rb"\A[A-Za-z0-9_-]{32}\n\Z")


class FixedAnswer(http.server.BaseHTTPRequestHandler):
    """A server that answers every request with one status and body: a hall in trouble."""
    status = 503
    body = b""

    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", "0")))
        self.send_response(self.status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(self.body)))
        self.end_headers()
        self.wfile.write(self.body)

    do_DELETE = do_POST

    def log_message(self, *arguments):
        pass


class SubmitTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="glimmerquake-submit-test-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        # The data folder does not exist yet: the first use makes it, and the token in it.
        self.data = os.path.join(self.folder, "data")
        self.token_file = os.path.join(self.data, "glimmerquake", "hall-token")

    def hall(self, extra=()):
        hall = Hall(extra=extra)
        self.addCleanup(hall.cleanup)
        return hall.start()

    def file(self, name, bytes_):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as out:
            out.write(bytes_)
        return path

    def game(self, *arguments, umask=0o022, home=None):
        environment = dict(os.environ, XDG_DATA_HOME=self.data, LC_ALL="C.UTF-8")
        if home:
            del environment["XDG_DATA_HOME"]
            environment["HOME"] = home
        started = time.monotonic()
        done = subprocess.run([GAME] + list(arguments), capture_output=True, timeout=RUN_SECONDS, env=environment,
                              cwd=self.folder, preexec_fn=lambda: os.umask(umask))
        return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8"), time.monotonic() - started

    def submit(self, hall, bytes_, name="run.replay"):
        return self.game("--submit", self.file(name, bytes_), "--hall", "http://127.0.0.1:%d" % hall.port)

    def posts(self, hall):
        """The submissions the hall has logged, once it has logged all that came before now: a request of
        its own after them is logged, and the hall logs each after answering it."""
        self.sentinels = getattr(self, "sentinels", 0) + 1
        path = "/api/v1/entries/sentinel-%d" % self.sentinels
        self.assertEqual(hall.request("GET", path)[0], 404)
        deadline = time.monotonic() + 20
        while not any(path in line for line in hall.log):
            self.assertLess(time.monotonic(), deadline, "the hall never logged " + path)
            time.sleep(0.02)
        time.sleep(0.1)
        return sum('"POST /api/v1/entries"' in line for line in hall.log)

    def test_a_win_is_accepted_then_already_there_with_the_same_token(self):
        hall = self.hall()
        # Even under a umask that lets everyone read new files, only the player reads the token.
        code, out, err, _ = self.game("--submit", self.file("win.replay", replay("win.replay")), "--hall",
                                      "http://localhost:%d/" % hall.port, umask=0)
        self.assertEqual((code, err), (0, ""), out)
        placed = re.fullmatch(r"place 1 in the hall: entry ([A-Za-z0-9_-]+)\n", out)
        self.assertTrue(placed, out)
        entry_id = placed.group(1)
        status, entry = hall.get_json("/api/v1/entries/" + entry_id)
        self.assertEqual((status, entry["name"], entry["place"]), (200, "Ann", 1))

        status_ = os.lstat(self.token_file)
        self.assertTrue(stat.S_ISREG(status_.st_mode))
        self.assertEqual(stat.S_IMODE(status_.st_mode), 0o600)
        with open(self.token_file, "rb") as file:
            secret = file.read()
        self.assertRegex(secret, TOKEN_LINE)
        self.assertEqual([name for name in os.listdir(os.path.dirname(self.token_file))], ["hall-token"])
        # The hall keeps only the token's hash: the secret is in none of its files.
        for name in os.listdir(hall.folder):
            path = os.path.join(hall.folder, name)
            if os.path.isfile(path):
                with open(path, "rb") as file:
                    self.assertNotIn(secret.strip(), file.read(), name)

        # The same run again, with the same token read from its file: the entry it already is.
        code, out, err, _ = self.submit(hall, replay("win.replay"))
        self.assertEqual((code, out, err), (0, "already in the hall: entry %s\n" % entry_id, ""))
        with open(self.token_file, "rb") as file:
            self.assertEqual(file.read(), secret)
        self.assertEqual(os.lstat(self.token_file).st_ino, status_.st_ino)
        # Another run is a second entry, under the same token: only this player may remove both.
        code, out, _, _ = self.submit(hall, variant(replay("win.replay"), 1))
        self.assertEqual(code, 0)
        second = re.fullmatch(r"place 2 in the hall: entry ([A-Za-z0-9_-]+)\n", out).group(1)
        status, _, _ = hall.request("DELETE", "/api/v1/entries/" + second,
                                    headers={"Authorization": "Bearer " + secret.strip().decode()})
        self.assertEqual(status, 204)
        self.assertEqual(hall.get_json("/api/v1/entries")[1]["total"], 1)

        # Without XDG_DATA_HOME the data folder is the one under HOME, as for --user-records: another
        # player's token there, and the same run is there already whoever sends it.
        home = os.path.join(self.folder, "home")
        code, out, err, _ = self.game("--submit", self.file("win.replay", replay("win.replay")), "--hall",
                                      "http://127.0.0.1:%d" % hall.port, home=home)
        self.assertEqual((code, out, err), (0, "already in the hall: entry %s\n" % entry_id, ""))
        theirs = os.path.join(home, ".local", "share", "glimmerquake", "hall-token")
        self.assertEqual(stat.S_IMODE(os.lstat(theirs).st_mode), 0o600)
        with open(theirs, "rb") as file:
            self.assertNotEqual(file.read(), secret)

    def test_refusals_say_the_reason_with_their_exit_code(self):
        hall = self.hall()
        win = replay("win.replay")
        hostile = win.replace(b'version "', b'version "\\x1b[2J\\x07evil', 1)
        self.assertNotEqual(hostile, win)
        cases = [
            # name, bytes, exit code, in standard error, requests the hall saw
            ("malformed", b"glimmerquake replay 1\nnot a line\n", 65, "run.replay:2: ", 0),
            ("an edited fuel", win.replace(b"fuel ", b"fuel 1", 1), 77, "does not end as it says", 0),
            ("no landing", replay("crash.replay"), 77, "refused the replay (422): the run is no successful mission", 1),
            ("another version, its name of control bytes", hostile, 77,
             "refused the replay (422): the replay was recorded by version ?[2J?evil1.1; this hall checks", 1),
        ]
        for name, bytes_, expected, said, requests in cases:
            with self.subTest(name):
                before = self.posts(hall)
                code, out, err, _ = self.submit(hall, bytes_)
                self.assertEqual((code, out), (expected, ""), err)
                self.assertIn(said, err)
                self.assertEqual(err.count("\n"), 1, err)
                self.assertNotRegex(err, "[\x00-\x08\x0b-\x1f\x7f]")
                self.assertEqual(self.posts(hall) - before, requests)
        self.assertEqual(hall.get_json("/api/v1/entries")[1]["total"], 0)

    def test_a_rate_limit_is_a_refusal(self):
        hall = self.hall(extra=["--rate-per-token", "1"])
        self.assertEqual(self.submit(hall, replay("win.replay"))[0], 0)
        code, _, err, _ = self.submit(hall, variant(replay("win.replay"), 1))
        self.assertEqual(code, 77, err)
        self.assertIn("refused the replay (429): too many submissions this hour; try again in ", err)

    def test_a_hall_away_or_in_trouble_is_69(self):
        win = self.file("win.replay", replay("win.replay"))
        with socket.socket() as placeholder:
            placeholder.bind(("127.0.0.1", 0))
            closed_port = placeholder.getsockname()[1]
        code, out, err, _ = self.game("--submit", win, "--hall", "http://127.0.0.1:%d" % closed_port)
        self.assertEqual((code, out), (69, ""))
        self.assertIn("cannot reach the hall at http://127.0.0.1:%d: " % closed_port, err)
        code, _, err, _ = self.game("--delete", "abc", "--hall", "http://127.0.0.1:%d" % closed_port)
        self.assertEqual(code, 69, err)

        class Busy(FixedAnswer):
            body = json.dumps({"error": "busy \x1b[31mnow"}).encode()
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Busy)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        code, _, err, _ = self.game("--submit", win, "--hall", "http://127.0.0.1:%d" % server.server_port)
        self.assertEqual(code, 69, err)
        self.assertIn("the hall cannot take it now (503): busy ?[31mnow", err)
        code, _, err, _ = self.game("--delete", "abc", "--hall", "http://127.0.0.1:%d" % server.server_port)
        self.assertEqual(code, 69, err)

    def test_an_unverified_certificate_is_refused(self):
        # A hall on this machine with a certificate that no authority signed: with https the game checks
        # it, even on loopback, and sends nothing through it.
        key, certificate = os.path.join(self.folder, "key.pem"), os.path.join(self.folder, "cert.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
                        certificate, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
                       check=True, capture_output=True, timeout=RUN_SECONDS)
        posted = []

        class Accepting(FixedAnswer):
            status = 201
            body = json.dumps({"id": "x", "place": 1}).encode()

            def do_POST(self):
                posted.append(self.path)
                FixedAnswer.do_POST(self)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Accepting)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        win = self.file("win.replay", replay("win.replay"))
        code, out, err, _ = self.game("--submit", win, "--hall", "https://127.0.0.1:%d" % server.server_port)
        self.assertEqual((code, out), (69, ""), err)
        self.assertIn("its certificate cannot be verified", err)
        self.assertEqual(posted, [])

    def test_plain_http_elsewhere_is_refused_before_connecting(self):
        win = self.file("win.replay", replay("win.replay"))
        for address in ["http://192.0.2.1:8016/", "http://127.0.0.1.example.org:8016/"]:
            with self.subTest(address):
                code, out, err, seconds = self.game("--submit", win, "--hall", address)
                self.assertEqual((code, out), (64, ""))
                self.assertIn("plain http goes only to this machine", err)
                # Nothing was tried: no connection's wait, no token made.
                self.assertLess(seconds, 10)
                self.assertFalse(os.path.exists(self.data))

    def test_delete_takes_back_only_ones_own_entry(self):
        hall = self.hall()
        code, out, _, _ = self.submit(hall, replay("win.replay"))
        self.assertEqual(code, 0)
        own = re.fullmatch(r"place 1 in the hall: entry ([A-Za-z0-9_-]+)\n", out).group(1)
        status, _, others = hall.post(variant(replay("win.replay"), 1), token(7))
        self.assertEqual(status, 201)
        address = "http://127.0.0.1:%d" % hall.port

        code, out, err, _ = self.game("--delete", others["id"], "--hall", address)
        self.assertEqual((code, out), (77, ""))
        self.assertIn("refused to remove entry %s (403): another token sent this entry" % others["id"], err)
        code, out, err, _ = self.game("--delete", own, "--hall", address)
        self.assertEqual((code, out, err), (0, "entry %s removed from the hall\n" % own, ""))
        self.assertEqual(hall.get_json("/api/v1/entries/" + own)[0], 404)
        code, out, err, _ = self.game("--delete", own, "--hall", address)
        self.assertEqual((code, out), (77, ""))
        self.assertIn("(404): no such entry", err)
        self.assertEqual(hall.get_json("/api/v1/entries")[1]["total"], 1)


if __name__ == "__main__":
    unittest.main()
