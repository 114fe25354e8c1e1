#!/usr/bin/env python3
"""What a hostile client on the site's network can do to a real ulmira-server, on loopback.

  bench/server/hostile_probe.py BUILD/server/ulmira-server [PHASE ...]

Starts the server on a demo database in a temporary folder with the default limits (as
front_figures.py does) and prints one line per phase:
  baseline    a login from a new connection
  nested      memory after two deeply nested bodies of 6.67 MiB sent without a token
  held        peak memory while 250 connections hold bodies just under 8 MiB without a token
  quadratic   bodies of n empty params objects without a token: answer time; a login while
              two bodies of 0.86 MiB are being answered
  reads       SCOUT (IPM only, no team) reading worker 1001, and filing an IPM record in
              SUPER's employee number
  toggle      worker 1003 moved to team 4 today: SUPER's list of yesterday and his toggle there
  sessions    a token after DELETE, after a password change, after the account is disabled
              and after it is removed
  opens       session opens with the transport credentials alone: opens a second, rows stored
  nul         a text with a NUL byte: the answer
  detail      what a 500 answer tells
  logquote    the log line of a user name with a quote
  heads       2,048 half-sent heads from 4 addresses: a new client's first answer, time to a login
  flood       200 connections from one address guessing SUPER's password, and unknown names:
              guesses a second, SCOUT's login from another address meanwhile
  sigterm     SIGTERM with a 1.7 MiB body being read: time to exit
Each phase is bounded in time. Client addresses are taken from 127.0.0.0/8, one range per
phase, so that one phase's failures do not count against the next.
"""
import base64, datetime, json, multiprocessing, os, shutil, signal, socket, sqlite3, subprocess, sys, tempfile
import threading, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from front_figures import Client, memory_mb, percentile, start_server  # noqa: E402

FAKE_TOKEN = "Bearer " + "a" * 64
TEST_PATH = "/datasnap/rest/TServerMethods1/ULMIRA_AuthenticationTest"


class From(Client):
    """A client whose connections come from a given loopback address."""

    def __init__(self, port, source="127.0.0.1", timeout=30):
        super().__init__(port, timeout)
        self.source = source

    def connect(self):
        self.sock = socket.create_connection(("127.0.0.1", self.port), timeout=self.timeout,
                                             source_address=(self.source, 0))
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.buffer = b""

    def login_as(self, user, password, database="DEMO"):
        self.open_session()
        status, body = self.method("ULMIRA_AuthenticationTest", [database, user, password, "127.0.0.1"])
        return status, body

    def call(self, path, params):
        body = json.dumps({"params": params}).encode()
        return self.request(path, body, "Bearer " + self.token)

    def provider(self, name, action, params):
        return self.call(f"/datasnap/provider/{name}/{action}", params)

    def delete_session(self):
        """The status of DELETE /datasnap/session; a 204 has no body to read."""
        head = (f"DELETE /datasnap/session HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n"
                f"Authorization: Bearer {self.token}\r\n\r\n")
        if self.sock is None:
            self.connect()
        self.sock.sendall(head.encode())
        while b"\r\n\r\n" not in self.buffer:
            self.fill()
        status = int(self.buffer.split()[1])
        if status != 204:
            return self.read_answer()
        self.buffer = self.buffer.partition(b"\r\n\r\n")[2]
        return status, b""


def raw(port, source, data, timeout=120):
    """Sends `data` on a new connection and returns (status, seconds) of the answer."""
    start = time.perf_counter()
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=timeout, source_address=(source, 0))
        try:
            s.sendall(data)
        except OSError:
            pass
        answer = b""
        while b"\r\n" not in answer:
            piece = s.recv(4096)
            if not piece:
                break
            answer += piece
        s.close()
        status = int(answer.split()[1]) if answer.startswith(b"HTTP/") else 0
    except (OSError, socket.timeout):
        status = 0
    return status, time.perf_counter() - start


def post(path, body, authorization=None):
    head = f"POST {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: {len(body)}\r\n"
    if authorization:
        head += f"Authorization: {authorization}\r\n"
    return head.encode() + b"\r\n" + body


def empty_objects(n):
    return b'{"params":[' + b",".join([b"{}"] * n) + b"]}"


def timed_login(port, source, user="SCOUT", password="scout-demo"):
    c = From(port, source, timeout=120)
    start = time.perf_counter()
    try:
        status, body = c.login_as(user, password)
        result = json.loads(body).get("result", status) if status == 200 else status
    except Exception as error:  # noqa: BLE001
        result = type(error).__name__
    took = time.perf_counter() - start
    c.close()
    return took, result


def reset_peak(pid):
    try:
        with open(f"/proc/{pid}/clear_refs", "w") as out:
            out.write("5")
    except OSError:
        pass


def baseline(ctx):
    times = [timed_login(ctx.port, "127.0.1.1")[0] for _ in range(5)]
    print(f"baseline: login p50 {percentile(times, 0.5) * 1000:.0f} ms")


def nested(ctx):
    depth = int(6.67 * 2 ** 20) // 6
    body = b'{"params":[' + b'{"a":' * depth + b"1" + b"}" * depth + b"]}"
    before = memory_mb(ctx.pid, "VmRSS")
    reset_peak(ctx.pid)
    threads = [threading.Thread(target=lambda: ctx.result(raw(ctx.port, "127.0.2.1", post(TEST_PATH, body))))
               for _ in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    time.sleep(1)
    print(f"nested: 2 bodies of {len(body) / 2 ** 20:.2f} MiB, depth {depth}, no token: answers "
          f"{ctx.take()}; RSS {before:.0f} MB before, {memory_mb(ctx.pid, 'VmRSS'):.0f} MB after, "
          f"peak {memory_mb(ctx.pid, 'VmHWM'):.0f} MB")


def held(ctx, count=250):
    length = 8 * 2 ** 20 - 1
    before = memory_mb(ctx.pid, "VmRSS")
    reset_peak(ctx.pid)
    sockets, refused = [], 0
    piece = b"x" * (1 << 20)
    for i in range(count):
        try:
            s = socket.create_connection(("127.0.0.1", ctx.port), timeout=5,
                                         source_address=(f"127.0.3.{1 + i % 200}", 0))
            s.sendall(post(TEST_PATH, b"")[:-4].replace(b"Content-Length: 0", f"Content-Length: {length}".encode())
                      + b"\r\n\r\n")
            sent = 0
            while sent < length - 1:
                n = min(len(piece), length - 1 - sent)
                s.sendall(piece[:n])
                sent += n
            sockets.append(s)
        except OSError:
            refused += 1
    time.sleep(2)
    statuses = {}
    for s in sockets:
        s.setblocking(False)
        try:
            answer = s.recv(64)
            status = int(answer.split()[1]) if answer.startswith(b"HTTP/") else 0
        except (BlockingIOError, OSError, IndexError, ValueError):
            status = "waiting"
        statuses[status] = statuses.get(status, 0) + 1
    peak = memory_mb(ctx.pid, "VmHWM")
    for s in sockets:
        s.close()
    time.sleep(1)
    print(f"held: {count} connections sending {length} bytes less one, no token: {refused} cut while sending, "
          f"answers {statuses}; RSS {before:.0f} MB before, peak {peak:.0f} MB, "
          f"{memory_mb(ctx.pid, 'VmRSS'):.0f} MB after")


def quadratic(ctx):
    parts = []
    for n in (25000, 100000, 200000):
        status, took = raw(ctx.port, "127.0.4.1", post(TEST_PATH, empty_objects(n), FAKE_TOKEN))
        parts.append(f"{n} objects ({(2 + 3 * n) / 2 ** 20:.2f} MiB) {status} in {took:.2f} s")
    body = empty_objects(int(0.86 * 2 ** 20) // 3)
    threads = [threading.Thread(target=lambda: ctx.result(raw(ctx.port, "127.0.4.2", post(TEST_PATH, body,
                                                                                          FAKE_TOKEN))))
               for _ in range(2)]
    for t in threads:
        t.start()
    time.sleep(0.3)
    took, result = timed_login(ctx.port, "127.0.4.3")
    for t in threads:
        t.join()
    print(f"quadratic: {'; '.join(parts)}; login during two bodies of 0.86 MiB: {took:.2f} s ({result}), "
          f"their answers {ctx.take()}")


def scout(port, source):
    c = From(port, source)
    status, body = c.login_as("SCOUT", "scout-demo")
    assert status == 200 and json.loads(body)["result"] == "Passed.", body
    return c


def integer(name, value):
    return {"name": name, "type": "integer", "value": value}


def date(name, value):
    return {"name": name, "type": "date", "value": value}


def ipm_record(ipmid, reporter, user):
    params = [integer("IPMID", ipmid), {"name": "IPMREF", "type": "string", "value": "PROBE1"}]
    params += [integer(n, 1) for n in ("IPMCLASS", "IPMTYPE", "IPMSEVERITY", "IPMSCOPE", "IPMSCALE", "IPMZONE",
                                       "IPMSTATUS", "GREENHOUSE", "PHASE", "PATH", "POST")]
    params += [{"name": n, "type": "widestring", "value": None} for n in ("COMMENTS", "RESOLUTION")]
    for n in range(1, 17):
        kind = "integer" if n <= 4 or 9 <= n <= 12 else "float" if n <= 8 else "date" if n <= 14 else "string"
        params.append({"name": f"DATA{n}", "type": kind, "value": None})
    params += [integer(f"DATAUNITS{n}", None) for n in range(1, 17)]
    params += [integer("REPORTEDEMPLOYEE", reporter), integer("REPORTEDACTIVITY", None),
               {"name": "REPORTEDSTARTING", "type": "datetime", "value": None}]
    params += [integer(n, None) for n in ("BAY", "SECTION", "SUPERVISOR", "VARIETY")]
    params.append({"name": "USERNAME6", "type": "string", "value": user})
    return params


def reads(ctx):
    c = scout(ctx.port, "127.0.5.1")
    today = datetime.date.today().isoformat()
    calls = {
        "notes": ("D0023_WorkerNotes", [integer("EMPLOYEE", 1001)]),
        "photo": ("D0026_WorkerPhotos", [integer("EMPLOYEE", 1001)]),
        "punches": ("DSP_0009_RawPunches", [integer("EMPLOYEE1", 1001), date("STARTDATE1", today)]),
        "detail": ("DSP_0010_WorkerInfo", [date("STARTDATE1", today), date("STARTDATE2", today),
                                           integer("EMPLOYEE1", 1001)]),
        "history": ("D0022_WorkHistory", [integer("EMPLOYEE1", 1001), integer("EMPLOYEE2", 1001),
                                          integer("DISPTYPE", 1)]),
        "activities": ("D0014_ActivityList", [{"name": "EMPLOYEE1", "type": "string", "value": "1001"}]),
    }
    parts = []
    for what, (name, params) in calls.items():
        status, body = c.provider(name, "open", params)
        rows = len(json.loads(body).get("rows", [])) if status == 200 else 0
        parts.append(f"{what} {status} ({rows} rows)")
    status, body = c.provider("DSP_0013_IPM_ADD", "execute", ipm_record(1045 * 100000 + 99001, 2001, "SCOUT"))
    parts.append(f"IPM record reported as employee 2001: {status}")
    print(f"reads: SCOUT reading worker 1001: {', '.join(parts)}")


def toggle(ctx):
    db = sqlite3.connect(ctx.database)
    today = datetime.date.today()
    day = None
    for back in range(1, 8):
        candidate = (today - datetime.timedelta(days=back)).isoformat()
        if db.execute("SELECT COUNT(*) FROM work_data WHERE employee = 1003 AND start_date = ? AND timetype = 0",
                      (candidate,)).fetchone()[0]:
            day = candidate
            break
    db.execute("INSERT OR REPLACE INTO team_assignment (employee, start_date, team) VALUES (1003, ?, 4)",
               (today.isoformat(),))
    db.commit()
    starting = db.execute("SELECT starting, activity FROM work_data WHERE employee = 1003 AND start_date = ? "
                          "AND timetype = 0 ORDER BY starting LIMIT 1", (day,)).fetchone()
    db.close()
    c = From(ctx.port, "127.0.6.1")
    c.login_as("SUPER", "super-demo")
    status, body = c.provider("DSP_0001_Workers", "open", [date(f"STARTDATE{i}", day) for i in range(1, 5)] +
                              [{"name": "USERNAME1", "type": "string", "value": "SUPER"}])
    listed = any(row[0] == 1003 for row in json.loads(body)["rows"]) if status == 200 else False
    stamp = starting[0].replace(" ", "T")
    if "." not in stamp:
        stamp += ".000"
    params = [integer("TIMETYPE1", -1), integer("EMPLOYEE1", 1003),
              {"name": "STARTING1", "type": "datetime", "value": stamp[:23]}, integer("ACTIVITY1", starting[1]),
              integer("TIMETYPE2", 0)]
    status, body = c.provider("D0011_LabourToggle", "execute", params)
    undo = params[:]
    undo[0], undo[4] = integer("TIMETYPE1", 0), integer("TIMETYPE2", -1)
    if status == 200:
        c.provider("D0011_LabourToggle", "execute", undo)
    print(f"toggle: worker 1003 moved to team 4 today: on SUPER's list of {day}: {listed}; "
          f"his punch of that day toggled: {status} {body[:80].decode(errors='replace')}")


def hash_of(ctx, password):
    return subprocess.run([ctx.binary, "--hash-password"], input=password + "\n", capture_output=True, text=True,
                          check=True).stdout.strip()


def log_access(c, user):
    params = [{"type": "string", "value": user}, {"type": "integer", "value": 2001},
              {"type": "string", "value": "probe"}, {"type": "string", "value": "UT/probe"},
              {"type": "integer", "value": 1}]
    return c.call("/datasnap/rest/TServerMethods1/ULMIRA_LogAccess", params)[0]


def sessions(ctx):
    db = sqlite3.connect(ctx.database)
    db.execute("INSERT OR REPLACE INTO app_user (username, password_hash) VALUES ('PROBE', ?)",
               (hash_of(ctx, "probe-pass"),))
    db.commit()
    parts = []
    c = From(ctx.port, "127.0.7.1")
    c.login_as("PROBE", "probe-pass")
    try:
        status, _ = c.delete_session()
    except Exception:  # noqa: BLE001
        status = "no answer"
    parts.append(f"DELETE {status}, then {log_access(c, 'PROBE')}")

    c = From(ctx.port, "127.0.7.2")
    c.login_as("PROBE", "probe-pass")
    db.execute("UPDATE app_user SET password_hash = ? WHERE username = 'PROBE'", (hash_of(ctx, "new-pass"),))
    db.commit()
    parts.append(f"after a password change {log_access(c, 'PROBE')}")

    c = From(ctx.port, "127.0.7.3")
    c.login_as("PROBE", "new-pass")
    db.execute("UPDATE app_user SET password_hash = '!' || password_hash WHERE username = 'PROBE'")
    db.commit()
    parts.append(f"after disabling ('!' before the hash) {log_access(c, 'PROBE')}")

    c = From(ctx.port, "127.0.7.4")
    db.execute("UPDATE app_user SET password_hash = SUBSTR(password_hash, 2) WHERE username = 'PROBE'")
    db.commit()
    c.login_as("PROBE", "new-pass")
    db.execute("DELETE FROM app_user WHERE username = 'PROBE'")
    db.commit()
    parts.append(f"after removing the account {log_access(c, 'PROBE')}")
    db.close()
    print(f"sessions: a call on the token {'; '.join(parts)}")


def opens(ctx, seconds=5, parallel=8):
    db = sqlite3.connect(ctx.database)
    rows_before = db.execute("SELECT COUNT(*) FROM app_session").fetchone()[0]
    counts, lock = {}, threading.Lock()
    stop = time.time() + seconds

    def run(i):
        c = From(ctx.port, f"127.0.8.{1 + i}")
        mine = {}
        while time.time() < stop:
            try:
                status = c.open_session()
            except Exception:  # noqa: BLE001
                status = 0
            mine[status] = mine.get(status, 0) + 1
        with lock:
            for k, v in mine.items():
                counts[k] = counts.get(k, 0) + v

    threads = [threading.Thread(target=run, args=(i,)) for i in range(parallel)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    rows = db.execute("SELECT COUNT(*) FROM app_session").fetchone()[0] - rows_before
    db.close()
    print(f"opens: {parallel} clients opening sessions for {seconds} s: {counts.get(200, 0) / seconds:.0f} "
          f"opens a second, answers {counts}, {rows} rows added to app_session")


def nul(ctx):
    c = scout(ctx.port, "127.0.9.1")
    params = [{"type": "string", "value": "SCOUT"}, {"type": "integer", "value": 2217},
              {"type": "string", "value": "before\u0000after"}, {"type": "string", "value": "UT/probe"},
              {"type": "integer", "value": 1}]
    status, body = c.call("/datasnap/rest/TServerMethods1/ULMIRA_LogAccess", params)
    print(f"nul: an access-log action with a NUL byte: {status} {body.decode(errors='replace')}")


def detail(ctx):
    c = scout(ctx.port, "127.0.10.1")
    params = [{"name": "USERNAME", "type": "string", "value": "SCOUT"}, integer("MODULE", None),
              {"name": "ACTION", "type": "string", "value": "x"}, {"name": "VERSION", "type": "string", "value": "x"},
              integer("PROCESSTIME", 1)]
    status, body = c.provider("DSP_0002_Log", "execute", params)
    print(f"detail: a log row without a module: {status} {body.decode(errors='replace')}")


def logquote(ctx):
    c = From(ctx.port, "127.0.11.1")
    c.login_as('LF" FROM 10.9.9.9 (99 FROM THERE) ; REAL USER "SUPER', "x")
    time.sleep(0.5)
    with open(ctx.log) as log:
        lines = [line.strip() for line in log if "10.9.9.9" in line]
    print(f"logquote: {lines[-1] if lines else 'no line'}")


def heads(ctx, total=2048, addresses=4):
    held = []
    for i in range(total):
        try:
            s = socket.create_connection(("127.0.0.1", ctx.port), timeout=5,
                                         source_address=(f"127.0.12.{1 + i % addresses}", 0))
            s.sendall(b"POST /datasnap/session HTTP/1.1\r\nHost: x\r\n")
            held.append(s)
        except OSError:
            pass
    start = time.perf_counter()
    first = raw(ctx.port, "127.0.12.100", post("/nowhere", b""), timeout=10)[0]
    took, result = None, None
    while time.perf_counter() - start < 40:
        t, result = timed_login(ctx.port, "127.0.12.101")
        if result == "Passed.":
            took = time.perf_counter() - start
            break
        time.sleep(0.5)
    for s in held:
        s.close()
    print(f"heads: {len(held)} half-sent heads from {addresses} addresses: a new client's first answer {first}; "
          f"a login passed after {took if took is None else round(took, 2)} s ({result})")


def scout_logins(port, until, results):
    """In a process of its own, so that the flood's threads do not slow its clock."""
    logins = []
    time.sleep(0.5)
    while time.time() < until:
        logins.append(timed_login(port, f"127.0.13.{10 + len(logins)}"))
        time.sleep(0.5)
    results.put(logins)


def flood(ctx, connections=200, seconds=10):
    for label, names in (("SUPER", lambda i, n: "SUPER"), ("unknown names", lambda i, n: f"NOBODY{i}X{n}")):
        counts, lock = {}, threading.Lock()
        stop = time.time() + seconds
        barrier = threading.Barrier(connections + 1)

        def run(i):
            c = From(ctx.port, "127.0.13.1", timeout=60)
            mine, n = {}, 0

            def session():
                try:
                    status = c.open_session()
                except Exception:  # noqa: BLE001
                    status = "no answer"
                if status != 200:
                    mine[f"session open {status}"] = mine.get(f"session open {status}", 0) + 1
                return status == 200

            has_session = session()
            barrier.wait()
            while time.time() < stop:
                if not has_session:
                    time.sleep(0.5)
                    has_session = session()
                    continue
                n += 1
                try:
                    status, body = c.method("ULMIRA_AuthenticationTest", ["DEMO", names(i, n), "guess", "x"])
                    key = json.loads(body).get("result", status) if status == 200 else status
                except Exception:  # noqa: BLE001
                    key = "no answer"
                    has_session = session()
                mine[key] = mine.get(key, 0) + 1
            with lock:
                for k, v in mine.items():
                    counts[k] = counts.get(k, 0) + v

        threads = [threading.Thread(target=run, args=(i,)) for i in range(connections)]
        for t in threads:
            t.start()
        barrier.wait()
        results = multiprocessing.Queue()
        scout = multiprocessing.Process(target=scout_logins, args=(ctx.port, stop, results))
        scout.start()
        logins = results.get()
        scout.join()
        for t in threads:
            t.join()
        times = [t for t, _ in logins]
        passed = sum(1 for _, r in logins if r == "Passed.")
        print(f"flood ({label}): {connections} connections from one address for {seconds} s: "
              f"{counts.get('Auth Failed.', 0) / seconds:.1f} guesses checked a second, answers {counts}; "
              f"SCOUT from other addresses: {passed} of {len(logins)} passed, p50 "
              f"{percentile(times, 0.5):.2f} s, max {max(times):.2f} s")
        time.sleep(1)


def sigterm(ctx):
    body = empty_objects(int(1.7 * 2 ** 20) // 3)
    t = threading.Thread(target=lambda: raw(ctx.port, "127.0.14.1", post(TEST_PATH, body, FAKE_TOKEN), 200))
    t.start()
    time.sleep(0.5)
    start = time.perf_counter()
    ctx.process.send_signal(signal.SIGTERM)
    try:
        ctx.process.wait(timeout=180)
        took = f"{time.perf_counter() - start:.2f} s"
    except subprocess.TimeoutExpired:
        ctx.process.kill()
        took = "more than 180 s (killed)"
    t.join()
    print(f"sigterm: with a 1.7 MiB body being answered, the server ended {took} after SIGTERM")


PHASES = [baseline, nested, held, quadratic, reads, toggle, sessions, opens, nul, detail, logquote, heads, flood,
          sigterm]


class Context:
    def __init__(self, binary, folder, process, port):
        self.binary, self.process, self.port, self.pid = binary, process, port, process.pid
        self.database = os.path.join(folder, "demo.sqlite")
        self.log = os.path.join(folder, "server.log")
        self.lock, self.results = threading.Lock(), []

    def result(self, value):
        with self.lock:
            self.results.append(value[0])

    def take(self):
        with self.lock:
            taken, self.results = self.results, []
        return taken


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    wanted = sys.argv[2:] or [phase.__name__ for phase in PHASES]
    folder = tempfile.mkdtemp(prefix="ulmira-hostile-probe-")
    process, port = start_server(sys.argv[1], folder)
    ctx = Context(sys.argv[1], folder, process, port)
    try:
        for phase in PHASES:
            if phase.__name__ in wanted:
                phase(ctx)
                sys.stdout.flush()
    finally:
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                process.kill()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
