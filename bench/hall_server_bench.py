#!/usr/bin/env python3
"""glimmerquake-hall as a real process, on loopback only: an idle server's CPU and memory, submissions end
to end (each judged by a verifier's child and committed), the table of 10,000 entries listed under wrk's 64
connections, and on PostgreSQL the submission rate of two halls on one database beside one. Figures only.

    hall_server_bench.py BUILD_DIR"""
import concurrent.futures
import os
import re
import sqlite3
import subprocess
import sys
import tempfile
import time

build = os.path.abspath(sys.argv[1])
here = os.path.dirname(os.path.abspath(__file__))
source = os.path.dirname(here)
work = tempfile.mkdtemp(prefix="glimmerquake-hall-bench-")
replays = os.path.join(work, "replays")
subprocess.run([os.path.join(build, "tests/hall/hall_replays"), replays], check=True, timeout=120)
os.environ.setdefault("GQ_HALL", os.path.join(build, "glimmerquake-hall"))
os.environ.setdefault("GQ_HALL_REPLAYS", replays)
os.environ.setdefault("GQ_TEST_DATA", os.path.join(source, "tests/data"))
sys.path.insert(0, os.path.join(source, "tests/hall"))
import hall_support  # noqa: E402
from hall_support import Hall, replay, token  # noqa: E402

WIN = replay("win.replay")
UNLIMITED = ["--rate-per-token", "0", "--rate-per-address", "0"]


def variants(count, first=0):
    """Distinct runs of the same play: the speed answer with leading blanks and zeros."""
    made = []
    for number in range(first, first + count):
        blanks, zeros = divmod(number, 120)
        made.append(WIN.replace(b'answer "500"', b'answer "' + b" " * blanks + b"0" * zeros + b'500"', 1))
    return made


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as status:
        return int(re.search(r"VmRSS:\s+(\d+)", status.read()).group(1)) / 1024


def idle(hall, what):
    time.sleep(2)
    before, start = cpu_ticks(hall.process.pid), time.monotonic()
    time.sleep(5)
    used = (cpu_ticks(hall.process.pid) - before) / os.sysconf("SC_CLK_TCK")
    print("idle %s: %.2f %% of one core over %.0f s, RSS %.1f MB" % (
        what, 100 * used / (time.monotonic() - start), time.monotonic() - start, rss_mb(hall.process.pid)))


def submit_all(halls, bodies, threads=32):
    start = time.monotonic()

    def send(item):
        number, body = item
        return halls[number % len(halls)].post(body, token(number))[0]

    with concurrent.futures.ThreadPoolExecutor(threads) as pool:
        statuses = list(pool.map(send, enumerate(bodies)))
    seconds = time.monotonic() - start
    return statuses.count(201), len(statuses), seconds


def fill_sqlite(path, total):
    with sqlite3.connect(path) as db:
        row = db.execute("SELECT token_hash, name, level, speed, fuel, flights, version, accepted, replay"
                         " FROM entries LIMIT 1").fetchone()
        have = db.execute("SELECT COUNT(*) FROM entries").fetchone()[0]
        db.executemany("INSERT INTO entries (identity, token_hash, name, level, speed, fuel, flights, version,"
                       " accepted, replay) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       (("bench-%d" % n, row[0], "Bench %d" % n, 1 + n % 4) + row[3:] for n in range(total - have)))


def fill_postgres(database, total):
    # Copies of one accepted entry, as fill_sqlite makes them, in one statement through psql.
    sockets = re.search(r"host=([^&]+)", database).group(1)
    name = re.search(r"@/([^?]+)", database).group(1)
    statement = ("INSERT INTO entries (identity, token_hash, name, level, speed, fuel, flights, version, accepted,"
                 " replay) SELECT 'bench-' || n, e.token_hash, 'Bench ' || n, 1 + n %% 4, e.speed, e.fuel, e.flights,"
                 " e.version, e.accepted, e.replay FROM (SELECT * FROM entries LIMIT 1) e,"
                 " generate_series(1, %d - (SELECT COUNT(*) FROM entries)) n" % total)
    psql = os.path.join(hall_support.POSTGRES_BIN, "psql")
    subprocess.run([psql if os.path.exists(psql) else "psql", "-q", "-h", sockets, "-U", "hall", "-d", name,
                    "-c", statement], check=True, timeout=120)


def wrk(url, seconds=10):
    result = subprocess.run(["wrk", "-t4", "-c64", "-d%ds" % seconds, "--timeout", "5s", "--latency", url],
                            capture_output=True, text=True, timeout=seconds + 60)
    rate = re.search(r"Requests/sec:\s+([\d.]+)", result.stdout)
    p99 = re.search(r"^\s+99%\s+(\S+)", result.stdout, re.M)
    errors = re.search(r"Non-2xx or 3xx responses: (\d+)", result.stdout)
    return (rate.group(1) if rate else "?", p99.group(1) if p99 else "?", errors.group(1) if errors else "0")


print("cores: %d; the hall's verifiers: one a core" % os.cpu_count())
hall = Hall(extra=UNLIMITED).start()
try:
    idle(hall, "fresh, SQLite")
    accepted, sent, seconds = submit_all([hall], variants(300))
    print("submissions end to end on SQLite: %d accepted of %d in %.1f s: %.0f a second" % (
        accepted, sent, seconds, accepted / seconds))
    idle(hall, "after that load")
    hall.stop()
    fill_sqlite(hall.database[len("sqlite:"):], 10_000)
    listing = Hall(database=hall.database, folder=hall.folder, extra=UNLIMITED).start()
    try:
        total = listing.get_json("/api/v1/entries?limit=0")[1]["total"]
        for path in ("/api/v1/entries", "/"):
            rate, p99, errors = wrk("http://127.0.0.1:%d%s" % (listing.port, path))
            print("GET %s of %d entries, wrk 64 connections 10 s: %s requests a second, p99 %s, %s not 2xx" % (
                path, total, rate, p99, errors))
    finally:
        listing.cleanup()
finally:
    hall.cleanup()

pg = os.path.join(work, "postgres")
script = os.path.join(source, "tests/hall/postgres.sh")
if subprocess.run(["bash", script, "start", pg], timeout=120).returncode == 0:
    try:
        hall_support.POSTGRES_INFO = pg
        one = Hall(folder=work, extra=UNLIMITED).start()
        try:
            accepted, sent, seconds = submit_all([one], variants(300))
            print("submissions end to end, one hall on PostgreSQL: %.0f a second (%d of %d)" % (
                accepted / seconds, accepted, sent))
            fill_postgres(one.database, 10_000)
            total = one.get_json("/api/v1/entries?limit=0")[1]["total"]
            for path in ("/api/v1/entries", "/"):
                rate, p99, errors = wrk("http://127.0.0.1:%d%s" % (one.port, path))
                print("GET %s of %d entries on PostgreSQL, wrk 64 connections 10 s: %s requests a second, p99 %s,"
                      " %s not 2xx" % (path, total, rate, p99, errors))
        finally:
            one.cleanup()
        first = Hall(folder=work, extra=UNLIMITED).start()
        second = Hall(folder=work, database=first.database, extra=UNLIMITED).start()
        try:
            accepted, sent, seconds = submit_all([first, second], variants(300))
            print("submissions end to end, two halls on one PostgreSQL: %.0f a second (%d of %d)" % (
                accepted / seconds, accepted, sent))
        finally:
            first.cleanup()
            second.cleanup()
    finally:
        subprocess.run(["bash", script, "stop", pg], timeout=120)
subprocess.run(["rm", "-rf", work], timeout=60)
