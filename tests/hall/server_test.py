"""glimmerquake-hall as a real process (programs/hall/hall_server.cpp): every answer of the API, the ranking,
the replays kept byte for byte, deletion, restarts and a kill under load, one run sent a hundred times at
once, slow clients, hostile names, the operator's commands."""
import concurrent.futures
import datetime
import hashlib
import json
import os
import re
import signal
import socket
import sqlite3
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hall_support import Hall, replay, test_data, token, variant  # noqa: E402

ENTRY_FIELDS = {"id": str, "place": int, "name": str, "level": int, "speed": int, "fuel": int, "flights": int,
                "accepted": str, "version": str}


class HallTest(unittest.TestCase):
    def hall(self, **arguments):
        hall = Hall(**arguments)
        self.addCleanup(hall.cleanup)
        return hall.start()

    def assert_entry(self, entry):
        self.assertEqual(set(entry), set(ENTRY_FIELDS))
        for field, kind in ENTRY_FIELDS.items():
            self.assertIs(type(entry[field]), kind, field)
        accepted = datetime.datetime.strptime(entry["accepted"], "%Y-%m-%dT%H:%M:%SZ")
        self.assertLess(abs((accepted - datetime.datetime.utcnow()).total_seconds()), 3600)

    def test_every_answer_of_a_submission(self):
        hall = self.hall()
        win = replay("win.replay")
        status, headers, entry = hall.post(win, token(1))
        self.assertEqual(status, 201, entry)
        self.assert_entry(entry)
        self.assertEqual((entry["name"], entry["level"], entry["speed"], entry["flights"], entry["place"]),
                         ("Ann", 1, 500, 1, 1))
        self.assertEqual(headers["Location"], "/api/v1/entries/" + entry["id"])
        # Refused runs are other runs than the accepted one, which would be 409 before anything is played.
        other = variant(win, 90)
        cases = [
            ("the same run again, another token", win, token(2), 409, "this run was accepted already"),
            ("the same run with another name", win.replace(b'line "Ann"', b'line "Eve"'), token(2), 409, None),
            ("no token", variant(win, 1), None, 401, "Bearer"),
            ("a malformed replay", b"glimmerquake replay 1\nversion \"1.1\"\nthrust 9\n", token(1), 400,
             "line 3: "),
            ("no landing", replay("crash.replay"), token(1), 422, "the run is no successful mission"),
            ("landed by the hidden key", test_data("landing-tune.replay"), token(1), 422, "hidden"),
            ("another version", other.replace(b'version "1.1"', b'version "0.9"'), token(1), 422,
             "recorded by version 0.9"),
            ("an edited fuel", other.replace(b"fuel ", b"fuel 1", 1), token(1), 422, "does not end as it says"),
            ("cut off", other[:other.index(b"end code")], token(1), 422, "cut off"),
            ("over the cap", re.sub(rb"tests \d+", b"tests 200001", other), token(1), 422, "200000 key tests"),
            ("over 256 KiB", b"#" * (256 * 1024 + 1), token(1), 413, "256 KiB"),
        ]
        for what, body, sender, status, error in cases:
            with self.subTest(what):
                answer_status, _, answer = hall.post(body, sender)
                self.assertEqual(answer_status, status, answer)
                self.assertIsInstance(answer["error"], str)
                if error:
                    self.assertIn(error, answer["error"])
                if status == 409:
                    self.assertEqual(answer["id"], entry["id"])
        status, _, answer = hall.request("POST", "/api/v1/entries", variant(win, 1), {"Authorization": "Bearer short"})
        self.assertEqual(status, 401)
        status, one = hall.get_json("/api/v1/entries/" + entry["id"])
        self.assertEqual((status, one), (200, entry))
        for path in ("/api/v1/entries/999", "/api/v1/entries/abc", "/api/v1/entries/999/replay", "/nothing"):
            with self.subTest(path):
                status, answer = hall.get_json(path)
                self.assertEqual(status, 404)
                self.assertIn("error", answer)
        status, answer = hall.get_json("/api/v1/entries?offset=x")
        self.assertEqual(status, 400)

    def test_the_table_is_ranked_level_first_then_earlier_accepted(self):
        hall = self.hall()
        sent = [("first at level 1", variant(replay("win.replay"), 1)),
                ("at level 2", replay("win-level2.replay")),
                ("second at level 1", variant(replay("win.replay"), 2)),
                ("third at level 1", variant(replay("win.replay"), 3))]
        ids = {}
        for what, body in sent:
            status, _, entry = hall.post(body, token(1))
            self.assertEqual(status, 201, (what, entry))
            ids[what] = entry["id"]
        status, table = hall.get_json("/api/v1/entries")
        self.assertEqual(status, 200)
        self.assertEqual(table["total"], 4)
        order = ["at level 2", "first at level 1", "second at level 1", "third at level 1"]
        self.assertEqual([entry["id"] for entry in table["entries"]], [ids[what] for what in order])
        self.assertEqual([entry["place"] for entry in table["entries"]], [1, 2, 3, 4])
        for entry in table["entries"]:
            self.assert_entry(entry)
            self.assertEqual(hall.get_json("/api/v1/entries/" + entry["id"])[1], entry)
        status, page = hall.get_json("/api/v1/entries?offset=1&limit=2")
        self.assertEqual([entry["id"] for entry in page["entries"]], [ids[order[1]], ids[order[2]]])
        self.assertEqual([entry["place"] for entry in page["entries"]], [2, 3])
        self.assertEqual(hall.get_json("/api/v1/entries?limit=0")[1], {"entries": [], "total": 4})
        self.assertEqual(len(hall.get_json("/api/v1/entries?limit=100000")[1]["entries"]), 4)

    def test_a_replay_is_served_as_it_was_sent(self):
        hall = self.hall()
        body = variant(replay("win.replay"), 4).replace(b"\nend code", b"\n# flown by hand, \xc3\xa9\n\nend code")
        status, _, entry = hall.post(body, token(1))
        self.assertEqual(status, 201, entry)
        status, headers, served = hall.request("GET", "/api/v1/entries/%s/replay" % entry["id"])
        self.assertEqual(status, 200)
        self.assertEqual(served, body)
        self.assertTrue(headers["Content-Type"].startswith("text/plain"))

    def test_only_the_sending_token_deletes_an_entry(self):
        hall = self.hall()
        status, _, entry = hall.post(variant(replay("win.replay"), 5), token(1))
        self.assertEqual(status, 201)
        path = "/api/v1/entries/" + entry["id"]
        self.assertEqual(hall.request("DELETE", path)[0], 401)
        self.assertEqual(hall.request("DELETE", path, headers={"Authorization": "Bearer " + token(2)})[0], 403)
        self.assertEqual(hall.get_json(path)[0], 200)
        status, _, body = hall.request("DELETE", path, headers={"Authorization": "Bearer " + token(1)})
        self.assertEqual((status, body), (204, b""))
        self.assertEqual(hall.get_json(path)[0], 404)
        self.assertEqual(hall.request("GET", path + "/replay")[0], 404)
        self.assertEqual(hall.request("DELETE", path, headers={"Authorization": "Bearer " + token(1)})[0], 404)
        self.assertEqual(hall.get_json("/api/v1/entries")[1]["total"], 0)

    def test_a_restart_keeps_the_table(self):
        first = self.hall()
        for number in range(3):
            self.assertEqual(first.post(variant(replay("win.replay"), 10 + number), token(1))[0], 201)
        table = first.get_json("/api/v1/entries")[1]
        self.assertEqual(first.stop(), 0)
        again = self.hall(folder=first.folder, database=first.database)
        self.assertEqual(again.get_json("/api/v1/entries")[1], table)
        self.assertEqual(again.post(variant(replay("win.replay"), 10), token(3))[0], 409)

    def test_sigterm_answers_what_is_in_flight_then_ends_with_0(self):
        hall = self.hall()
        body = variant(replay("win.replay"), 6)
        client = socket.create_connection(("127.0.0.1", hall.port), timeout=30)
        head = ("POST /api/v1/entries HTTP/1.1\r\nHost: hall\r\nAuthorization: Bearer %s\r\n"
                "Content-Length: %d\r\nConnection: close\r\n\r\n" % (token(1), len(body))).encode()
        client.sendall(head + body[:50])
        time.sleep(0.5)  # the request is being read when the signal comes
        hall.process.send_signal(signal.SIGTERM)
        time.sleep(0.5)
        client.sendall(body[50:])
        answer = b""
        while chunk := client.recv(65536):
            answer += chunk
        client.close()
        self.assertTrue(answer.startswith(b"HTTP/1.1 201"), answer)
        self.assertEqual(hall.process.wait(timeout=30), 0)

    def test_every_201_survives_a_kill_during_a_load(self):
        hall = self.hall(extra=["--rate-per-token", "0", "--rate-per-address", "0"])
        accepted = {}
        stop = threading.Event()

        def send(number):
            if stop.is_set():
                return
            try:
                status, _, entry = hall.post(variant(replay("win.replay"), 20 + number), token(number))
            except OSError:
                return
            if status == 201:
                accepted[entry["id"]] = entry

        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            futures = [pool.submit(send, number) for number in range(60)]
            deadline = time.monotonic() + 60
            while len(accepted) < 10 and time.monotonic() < deadline:
                time.sleep(0.01)
            hall.process.send_signal(signal.SIGKILL)
            stop.set()
            concurrent.futures.wait(futures, timeout=120)
        hall.process.wait(timeout=30)
        self.assertGreaterEqual(len(accepted), 10)
        again = self.hall(folder=hall.folder, database=hall.database)
        table = again.get_json("/api/v1/entries?limit=500")[1]
        listed = {entry["id"]: entry for entry in table["entries"]}
        self.assertEqual(table["total"], len(listed))
        for id_, entry in accepted.items():
            self.assertIn(id_, listed)
            self.assertEqual({k: v for k, v in listed[id_].items() if k != "place"},
                             {k: v for k, v in entry.items() if k != "place"})
        for id_ in listed:
            status, _, body = again.request("GET", "/api/v1/entries/%s/replay" % id_)
            self.assertEqual(status, 200)
            self.assertIn(b"\nend code", body)

    def test_one_run_sent_a_hundred_times_at_once_is_accepted_once(self):
        hall = self.hall(extra=["--rate-per-token", "0", "--rate-per-address", "0"])
        body = variant(replay("win.replay"), 7)
        barrier = threading.Barrier(100, timeout=60)

        def send(number):
            barrier.wait()
            return hall.post(body, token(number))

        with concurrent.futures.ThreadPoolExecutor(100) as pool:
            answers = list(pool.map(send, range(100)))
        statuses = sorted(status for status, _, _ in answers)
        self.assertEqual(statuses.count(201), 1, statuses)
        self.assertEqual(statuses.count(409), 99, statuses)
        accepted = next(entry for status, _, entry in answers if status == 201)
        self.assertTrue(all(entry["id"] == accepted["id"] for status, _, entry in answers if status == 409))
        self.assertEqual(hall.get_json("/api/v1/entries")[1]["total"], 1)

    def test_slow_clients_do_not_stop_others_being_served(self):
        hall = self.hall()
        slow = []
        for _ in range(4):
            client = socket.create_connection(("127.0.0.1", hall.port), timeout=30)
            client.sendall(b"POST /api/v1/entries HTTP/1.1\r\nHost: hall\r\nContent-Length: 1000\r\n\r\nglim")
            slow.append(client)
        for number in range(3):
            self.assertEqual(hall.post(variant(replay("win.replay"), 30 + number), token(1))[0], 201)
            self.assertEqual(hall.get_json("/api/v1/entries")[0], 200)
        # The read timeout lets each slow client go: the server closes its connection.
        for client in slow:
            client.settimeout(30)
            while True:
                try:
                    if not client.recv(65536):
                        break
                except ConnectionResetError:
                    break
            client.close()

    def test_hostile_names_are_shown_safely(self):
        hall = self.hall()
        status, _, entry = hall.post(replay("hostile.replay"), token(1))
        self.assertEqual(status, 201, entry)
        # Typed as <i>"'& then the bytes 01 and ESC [ 2 J: kept in code page 437, whose glyphs they become.
        self.assertEqual(entry["name"], "<i>\"'&\u263a\u2190[2J")
        status, _, raw = hall.request("GET", "/api/v1/entries/" + entry["id"])
        self.assertNotIn(b"\x1b", raw)
        self.assertEqual(json.loads(raw)["name"], entry["name"])
        status, headers, page = hall.request("GET", "/")
        self.assertEqual(status, 200)
        self.assertTrue(headers["Content-Type"].startswith("text/html"))
        text = page.decode("utf-8")
        self.assertIn("&lt;i&gt;&quot;&#39;&amp;\u263a\u2190[2J", text)
        self.assertNotIn("<i>", text)
        self.assertIn('href="/play/?replay=/api/v1/entries/%s/replay"' % entry["id"], text)
        self.assertIn("cannot prove that a person's hands made them", text)
        with socket.create_connection(("127.0.0.1", hall.port), timeout=30) as client:
            client.sendall(b"GET /api/v1/entries/\x1b[2J\x07 HTTP/1.1\r\nHost: hall\r\nConnection: close\r\n\r\n")
            while client.recv(65536):
                pass
        self.assertEqual(hall.stop(), 0)
        self.assertTrue(all("\x1b" not in line and "\x07" not in line for line in hall.log))

    def test_rate_limits_per_token_and_per_address(self):
        hall = self.hall(extra=["--rate-per-token", "2", "--rate-per-address", "4"])
        win = replay("win.replay")
        self.assertEqual([hall.post(variant(win, 40 + n), token(1))[0] for n in range(3)], [201, 201, 429])
        status, headers, answer = hall.post(variant(win, 43), token(1))
        self.assertEqual(status, 429)
        self.assertGreater(int(headers["Retry-After"]), 3000)
        # The address has sent 4 now; a fresh token from it is refused too, and a refusal counts as well.
        self.assertEqual(hall.post(variant(win, 44), token(2))[0], 429)
        self.assertEqual(hall.post(b"", None)[0], 429)

    def test_only_a_trusted_proxy_names_the_client(self):
        win = replay("win.replay")
        limits = ["--rate-per-token", "0", "--rate-per-address", "1"]

        def post(hall, number, client):
            headers = {"Authorization": "Bearer " + token(number), "X-Forwarded-For": "203.0.113.9, " + client}
            return hall.request("POST", "/api/v1/entries", variant(win, 45 + number), headers)[0]

        behind = self.hall(extra=limits + ["--trusted-proxy", "127.0.0.1"])
        self.assertEqual([post(behind, 0, "192.0.2.1"), post(behind, 1, "192.0.2.1"), post(behind, 2, "192.0.2.2")],
                         [201, 429, 201])
        direct = self.hall(extra=limits + ["--trusted-proxy", "192.0.2.200"])
        self.assertEqual([post(direct, 0, "192.0.2.1"), post(direct, 1, "192.0.2.2")], [201, 429])

    def test_health_and_metrics(self):
        hall = self.hall()
        self.assertEqual(hall.post(variant(replay("win.replay"), 50), token(1))[0], 201)
        self.assertEqual(hall.post(replay("crash.replay"), token(1))[0], 422)
        self.assertEqual(hall.post(b"nonsense", token(1))[0], 400)
        for port in (hall.port, hall.metrics_port):
            self.assertEqual(hall.request("GET", "/healthz", port=port)[:1], (200,))
        status, headers, metrics = hall.request("GET", "/metrics", port=hall.metrics_port)
        self.assertEqual(status, 200)
        text = metrics.decode()
        for line in ("hall_entries_accepted_total 1", 'hall_entries_refused_total{reason="not_successful"} 1',
                     'hall_entries_refused_total{reason="malformed"} 1', "hall_verify_seconds_count 2",
                     "hall_verify_queue_length 0"):
            self.assertIn(line + "\n", text)
        self.assertEqual(hall.request("GET", "/metrics")[0], 404)

    def test_the_operators_commands(self):
        hall = self.hall()
        ids = [hall.post(variant(replay("win.replay"), 60 + n), token(n))[2]["id"] for n in range(2)]
        import subprocess
        from hall_support import HALL
        database = ["--database", hall.database]
        if hall.database.startswith("sqlite:"):
            backup = os.path.join(hall.folder, "copy.sqlite")
            self.assertEqual(subprocess.run([HALL, *database, "--backup", backup], timeout=60).returncode, 0)
            with sqlite3.connect(backup) as copy:
                self.assertEqual(copy.execute("SELECT COUNT(*) FROM entries").fetchone()[0], 2)
        self.assertEqual(subprocess.run([HALL, *database, "--hide", ids[0]], timeout=60).returncode, 0)
        self.assertEqual(subprocess.run([HALL, *database, "--hide", "999"], timeout=60,
                                        stderr=subprocess.DEVNULL).returncode, 65)
        table = hall.get_json("/api/v1/entries")[1]
        self.assertEqual([entry["id"] for entry in table["entries"]], [ids[1]])
        self.assertEqual(table["entries"][0]["place"], 1)
        self.assertEqual(hall.get_json("/api/v1/entries/" + ids[0])[0], 404)
        banned = hashlib.sha256(token(7).encode()).hexdigest()
        self.assertEqual(subprocess.run([HALL, *database, "--ban-token", banned], timeout=60).returncode, 0)
        status, _, answer = hall.post(variant(replay("win.replay"), 62), token(7))
        self.assertEqual(status, 403, answer)
        self.assertEqual(hall.post(variant(replay("win.replay"), 62), token(8))[0], 201)

    def test_the_page_is_served_at_play_only_with_a_site(self):
        hall = self.hall()
        self.assertEqual(hall.request("GET", "/play/")[0], 404)
        site = os.path.join(hall.folder, "site")
        os.mkdir(site)
        with open(os.path.join(site, "index.html"), "w") as page:
            page.write("<title>the game</title>\n")
        with_site = self.hall(extra=["--site", site])
        status, _, body = with_site.request("GET", "/play/?replay=/api/v1/entries/1/replay")
        self.assertEqual((status, body), (200, b"<title>the game</title>\n"))

    def test_help_version_and_bad_options(self):
        import subprocess
        from hall_support import HALL
        shown = subprocess.run([HALL, "--help"], capture_output=True, timeout=60)
        self.assertEqual(shown.returncode, 0)
        for option in ("--listen", "--database", "--read-database", "--site", "--verifiers", "--rate-per-token",
                       "--rate-per-address", "--trusted-proxy", "--metrics-listen", "--hide", "--ban-token",
                       "--backup", "--version"):
            self.assertIn(option.encode(), shown.stdout)
        self.assertEqual(subprocess.run([HALL, "--version"], capture_output=True, timeout=60).stdout,
                         b"glimmerquake-hall 1.1\n")
        for arguments in (["--listen", "nowhere"], ["--verifiers", "-1"], ["--database", "mysql://x"], ["--what"]):
            with self.subTest(arguments):
                refused = subprocess.run([HALL, *arguments], capture_output=True, timeout=60)
                self.assertEqual(refused.returncode, 64)
                self.assertIn(b"glimmerquake-hall: ", refused.stderr)



class SharedDatabaseTest(HallTest):
    """Two hall processes on one PostgreSQL: one table, one run accepted once, the rate limits' counters
    shared."""

    def two_halls(self, extra=()):
        first = self.hall(extra=extra)
        second = self.hall(database=first.database, extra=extra)
        return first, second

    def test_two_halls_serve_one_table(self):
        first, second = self.two_halls()
        # Each hall has listed the table before the other changes it: what a hall answers again while the
        # table is as it was must not outlive a change made through the other.
        self.assertEqual(second.get_json("/api/v1/entries")[1]["total"], 0)
        status, _, entry = first.post(variant(replay("win.replay"), 70), token(1))
        self.assertEqual(status, 201, entry)
        self.assertEqual(second.get_json("/api/v1/entries")[1], first.get_json("/api/v1/entries")[1])
        self.assertEqual(second.get_json("/api/v1/entries")[1]["total"], 1)
        self.assertIn(b"/api/v1/entries/%s/replay" % entry["id"].encode(), second.request("GET", "/")[2])
        self.assertEqual(second.post(variant(replay("win.replay"), 70), token(2))[2]["id"], entry["id"])
        self.assertEqual(second.request("DELETE", "/api/v1/entries/" + entry["id"],
                                        headers={"Authorization": "Bearer " + token(1)})[0], 204)
        self.assertEqual(first.get_json("/api/v1/entries/" + entry["id"])[0], 404)
        self.assertEqual(first.get_json("/api/v1/entries")[1], {"entries": [], "total": 0})
        self.assertNotIn(b"/api/v1/entries/%s/replay" % entry["id"].encode(), first.request("GET", "/")[2])

    def test_one_run_sent_to_both_at_once_is_accepted_once(self):
        halls = self.two_halls(extra=["--rate-per-token", "0", "--rate-per-address", "0"])
        body = variant(replay("win.replay"), 71)
        barrier = threading.Barrier(60, timeout=60)

        def send(number):
            barrier.wait()
            return halls[number % 2].post(body, token(number))

        with concurrent.futures.ThreadPoolExecutor(60) as pool:
            statuses = sorted(status for status, _, _ in pool.map(send, range(60)))
        self.assertEqual(statuses.count(201), 1, statuses)
        self.assertEqual(statuses.count(409), 59, statuses)

    def test_the_rate_limits_count_across_halls(self):
        first, second = self.two_halls(extra=["--rate-per-token", "2", "--rate-per-address", "0"])
        win = replay("win.replay")
        self.assertEqual(first.post(variant(win, 72), token(1))[0], 201)
        self.assertEqual(second.post(variant(win, 73), token(1))[0], 201)
        status, headers, _ = first.post(variant(win, 74), token(1))
        self.assertEqual(status, 429)
        self.assertGreater(int(headers["Retry-After"]), 3000)
        self.assertEqual(second.post(variant(win, 74), token(2))[0], 201)


class DatabaseFaultTest(HallTest):
    """PostgreSQL stopped under a load of submissions: 503 meanwhile, then recovery, and nothing half-stored."""

    def test_a_stopped_database_is_503_then_the_hall_recovers(self):
        import subprocess
        import tempfile
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "postgres.sh")
        info = os.path.join(tempfile.mkdtemp(prefix="glimmerquake-hall-pg-info-"), "info")
        subprocess.run(["bash", script, "start", info], check=True, timeout=120)
        self.addCleanup(lambda: subprocess.run(["bash", script, "stop", info], timeout=120))
        import hall_support
        hall_support.POSTGRES_INFO = info
        hall = self.hall(extra=["--rate-per-token", "0", "--rate-per-address", "0"])
        answers = {}

        def send(number):
            body = variant(replay("win.replay"), 100 + number)
            try:
                status, _, entry = hall.post(body, token(number))
            except OSError:
                return
            answers[number] = (status, entry)

        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            futures = [pool.submit(send, number) for number in range(40)]
            deadline = time.monotonic() + 60
            while sum(1 for status, _ in list(answers.values()) if status == 201) < 5 and time.monotonic() < deadline:
                time.sleep(0.01)
            subprocess.run(["bash", script, "halt", info], check=True, timeout=120)
            concurrent.futures.wait(futures, timeout=120)
        statuses = [status for status, _ in answers.values()]
        self.assertIn(201, statuses)
        self.assertIn(503, statuses)
        self.assertTrue(set(statuses) <= {201, 503}, statuses)
        self.assertEqual(hall.request("GET", "/healthz")[0], 503)
        self.assertEqual(hall.get_json("/api/v1/entries")[0], 503)
        subprocess.run(["bash", script, "resume", info], check=True, timeout=120)
        self.assertEqual(hall.request("GET", "/healthz")[0], 200)
        table = hall.get_json("/api/v1/entries?limit=500")[1]
        listed = {entry["id"] for entry in table["entries"]}
        accepted = {entry["id"] for status, entry in answers.values() if status == 201}
        self.assertLessEqual(accepted, listed)
        for id_ in listed:
            status, _, body = hall.request("GET", "/api/v1/entries/%s/replay" % id_)
            self.assertEqual(status, 200)
            self.assertTrue(body.endswith(b"\n") and b"\nend code" in body)
        # A run refused for the database's sake is taken now (or was stored after all, and says so).
        for number, (status, _) in answers.items():
            if status == 503:
                again = hall.post(variant(replay("win.replay"), 100 + number), token(number))[0]
                self.assertIn(again, (201, 409))

    def test_the_table_is_read_from_a_replica(self):
        import subprocess
        import tempfile
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "postgres.sh")
        infos = tempfile.mkdtemp(prefix="glimmerquake-hall-pg-info-")
        primary, standby = os.path.join(infos, "primary"), os.path.join(infos, "replica")
        subprocess.run(["bash", script, "start", primary], check=True, timeout=120)
        self.addCleanup(lambda: subprocess.run(["bash", script, "stop", primary], timeout=120))
        import hall_support
        hall_support.POSTGRES_INFO = primary
        database = hall_support.fresh_database(infos)
        subprocess.run(["bash", script, "replica", primary, standby], check=True, timeout=120)
        self.addCleanup(lambda: subprocess.run(["bash", script, "stop", standby], timeout=120))
        with open(standby) as info:
            replica = re.sub(r"host=[^&]*", "host=" + info.read().strip(), database)
        hall = self.hall(database=database, extra=["--read-database", replica])
        status, _, entry = hall.post(variant(replay("win.replay"), 80), token(1))
        self.assertEqual(status, 201, entry)
        # The replica catches up when it will: until it has the schema the hall made on the primary at its
        # start, reading the table is 503; then the table is empty until the win arrives.
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            status, table = hall.get_json("/api/v1/entries")
            if status == 200 and table["total"] > 0:
                break
            self.assertIn(status, (200, 503), table)
            time.sleep(0.05)
        self.assertEqual(hall.get_json("/api/v1/entries")[1]["entries"], [entry])
        # With the replica gone the table cannot be read, but a win is still taken by the primary.
        subprocess.run(["bash", script, "halt", standby], check=True, timeout=120)
        self.assertEqual(hall.get_json("/api/v1/entries")[0], 503)
        self.assertEqual(hall.post(variant(replay("win.replay"), 81), token(1))[0], 201)


if __name__ == "__main__":
    unittest.main()
