#!/usr/bin/env python3
"""Figures of the HTTP front on loopback, against a real ulmira-server binary.

  bench/server/front_figures.py BUILD/server/ulmira-server

Starts the server on a demo database in a temporary folder and measures:
  idle      a new client's login while many connections sit idle or half-sent
  clients   N kept-alive clients calling the menu provider: throughput, p50, p99, errors
  login     the server time of a login (session open and authentication test)
  wrong     peak memory of the server under wrong session opens, several at a time
Each phase is bounded in time; every connection goes to 127.0.0.1.
"""
import base64, json, os, shutil, socket, subprocess, sys, tempfile, threading, time

TRANSPORT_USER = "bench-tablet"
TRANSPORT_PASSWORD = "bench-transport-secret"


def start_server(binary, folder):
    db = os.path.join(folder, "demo.sqlite")
    subprocess.run([binary, "--init-demo", db], check=True, stdout=subprocess.DEVNULL)
    hashed = subprocess.run([binary, "--hash-password"], input=TRANSPORT_PASSWORD + "\n",
                            capture_output=True, text=True, check=True).stdout.strip()
    config = {"address": "127.0.0.1", "port": 0,
              "transport": {"user": TRANSPORT_USER, "password_hash": hashed},
              "databases": {"DEMO": {"driver": "QSQLITE", "location": db}}}
    path = os.path.join(folder, "server.json")
    with open(path, "w") as out:
        json.dump(config, out)
    log = open(os.path.join(folder, "server.log"), "w+")
    process = subprocess.Popen([binary, "--config", path], stderr=log)
    deadline = time.time() + 30
    while time.time() < deadline:
        log.seek(0)
        for line in log:
            if "listening on port" in line:
                return process, int(line.split()[-1])
        time.sleep(0.05)
    process.kill()
    raise SystemExit("the server did not start")


class Client:
    """One kept-alive HTTP/1.1 connection speaking the protocol."""

    def __init__(self, port, timeout=30):
        self.port, self.timeout, self.token, self.sock = port, timeout, None, None

    def connect(self):
        self.sock = socket.create_connection(("127.0.0.1", self.port), timeout=self.timeout)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.buffer = b""

    def request(self, path, body=b"", authorization=None):
        for attempt in range(2):  # a closed idle connection is opened again
            try:
                if self.sock is None:
                    self.connect()
                head = f"POST {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: {len(body)}\r\n"
                if authorization:
                    head += f"Authorization: {authorization}\r\n"
                self.sock.sendall(head.encode() + b"\r\n" + body)
                return self.read_answer()
            except (ConnectionError, socket.timeout, OSError):
                self.close()
                if attempt:
                    raise
        return None

    def read_answer(self):
        while b"\r\n\r\n" not in self.buffer:
            self.fill()
        head, _, rest = self.buffer.partition(b"\r\n\r\n")
        lines = head.decode("latin-1").split("\r\n")
        status = int(lines[0].split()[1])
        fields = {l.split(":", 1)[0].lower(): l.split(":", 1)[1].strip() for l in lines[1:] if ":" in l}
        self.buffer = rest
        if "content-length" in fields:
            length = int(fields["content-length"])
            while len(self.buffer) < length:
                self.fill()
            body, self.buffer = self.buffer[:length], self.buffer[length:]
        else:
            body = b""
            while True:
                while b"\r\n" not in self.buffer:
                    self.fill()
                size_line, _, self.buffer = self.buffer.partition(b"\r\n")
                size = int(size_line, 16)
                while len(self.buffer) < size + 2:
                    self.fill()
                body += self.buffer[:size]
                self.buffer = self.buffer[size + 2:]
                if size == 0:
                    break
        if fields.get("connection", "").lower() == "close":
            self.close()
        return status, body

    def fill(self):
        data = self.sock.recv(65536)
        if not data:
            raise ConnectionError("closed")
        self.buffer += data

    def close(self):
        if self.sock:
            self.sock.close()
        self.sock = None

    def open_session(self, password=TRANSPORT_PASSWORD):
        basic = base64.b64encode(f"{TRANSPORT_USER}:{password}".encode()).decode()
        status, body = self.request("/datasnap/session", b"", "Basic " + basic)
        if status == 200:
            self.token = json.loads(body)["session"]
        return status

    def method(self, name, values):
        body = json.dumps({"params": [{"type": "string", "value": v} for v in values]}).encode()
        return self.request("/datasnap/rest/TServerMethods1/" + name, body, "Bearer " + self.token)

    def login(self):
        self.open_session()
        status, body = self.method("ULMIRA_AuthenticationTest", ["DEMO", "super", "super-demo", "127.0.0.1"])
        if status != 200 or json.loads(body)["result"] != "Passed.":
            raise RuntimeError("login failed: %s %s" % (status, body))

    def menu(self):
        body = json.dumps({"params": [{"name": "USERNAME", "type": "string", "value": "SUPER"}]}).encode()
        return self.request("/datasnap/provider/DSP_0003_GetMenu/open", body, "Bearer " + self.token)


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * p))] if ordered else float("nan")


def memory_mb(pid, field):
    """VmRSS (now) or VmHWM (peak) of a process."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024
    return float("nan")


def idle_phase(port, holders=200):
    idle, half = [], []
    for i in range(holders // 2):
        c = Client(port, timeout=5)
        c.request("/nowhere")
        idle.append(c)
        s = socket.create_connection(("127.0.0.1", port), timeout=5)
        s.sendall(b"POST /datasnap/session HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{")
        half.append(s)
    times, failures = [], 0
    for _ in range(10):
        start = time.perf_counter()
        try:
            c = Client(port, timeout=60)
            c.login()
            c.menu()
            c.close()
            times.append(time.perf_counter() - start)
        except Exception:
            failures += 1
    for c in idle:
        c.close()
    for s in half:
        s.close()
    print(f"idle: {holders // 2} idle + {holders // 2} half-sent connections held; new client login+menu "
          f"p50 {percentile(times, 0.5) * 1000:.0f} ms, max {max(times or [float('nan')]) * 1000:.0f} ms, "
          f"{failures} of 10 failed")


def clients_phase(port, count, seconds):
    clients = [Client(port) for _ in range(count)]
    for c in clients:
        c.login()
    latencies, errors, lock = [], [0], threading.Lock()
    stop = time.time() + seconds
    barrier = threading.Barrier(count)

    def run(c):
        mine, bad = [], 0
        barrier.wait()
        while time.time() < stop:
            start = time.perf_counter()
            try:
                status, _ = c.menu()
                bad += status != 200
            except Exception:
                bad += 1
            mine.append(time.perf_counter() - start)
        with lock:
            latencies.extend(mine)
            errors[0] += bad

    threads = [threading.Thread(target=run, args=(c,)) for c in clients]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    per_client = len(latencies) / count
    print(f"clients: {count} kept-alive clients x {seconds} s: {len(latencies) / seconds:.0f} calls/s, "
          f"p50 {percentile(latencies, 0.5) * 1000:.1f} ms, p99 {percentile(latencies, 0.99) * 1000:.1f} ms, "
          f"max {max(latencies) * 1000:.0f} ms, fewest per client {per_client:.0f} avg, errors {errors[0]}")
    for c in clients:
        c.close()


def login_phase(port, rounds=20):
    times = []
    for _ in range(rounds):
        c = Client(port)
        start = time.perf_counter()
        c.login()
        times.append(time.perf_counter() - start)
        c.close()
    print(f"login: session open + authentication test from a new connection: "
          f"p50 {percentile(times, 0.5) * 1000:.0f} ms, min {min(times) * 1000:.0f} ms over {rounds}")


def wrong_phase(pid, port, total=70, parallel=14):
    before = memory_mb(pid, "VmRSS")
    results, lock = [], threading.Lock()
    queue = list(range(total))

    def run():
        while True:
            with lock:
                if not queue:
                    return
                queue.pop()
            c = Client(port, timeout=120)
            try:
                status = c.open_session("wrong-password")
            except Exception:
                status = 0
            c.close()
            with lock:
                results.append(status)

    start = time.perf_counter()
    threads = [threading.Thread(target=run) for _ in range(parallel)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    took = time.perf_counter() - start
    print(f"wrong: {total} wrong session opens, {parallel} at a time, in {took:.1f} s: "
          f"RSS {before:.0f} MB before, peak {memory_mb(pid, 'VmHWM'):.0f} MB; answers "
          f"{ {s: results.count(s) for s in set(results)} }")


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    folder = tempfile.mkdtemp(prefix="ulmira-front-figures-")
    process, port = start_server(sys.argv[1], folder)
    try:
        login_phase(port)
        idle_phase(port)
        clients_phase(port, 8, 5)
        clients_phase(port, 200, 10)
        wrong_phase(process.pid, port)
    finally:
        process.terminate()
        process.wait(timeout=30)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
