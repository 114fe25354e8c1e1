#!/usr/bin/env python3
"""The demo's mail relay stores what curl (the client's mail library) sends it,
dot-stuffed lines restored, one file per message."""

import glob
import os
import socket
import subprocess
import sys
import tempfile
import time


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def main(relay_script):
    folder = tempfile.mkdtemp(prefix="ulmira-demo-mail-")
    port = free_port()
    relay = subprocess.Popen([sys.executable, relay_script, "--port", str(port), "--folder", folder],
                             stdout=subprocess.PIPE, text=True)
    try:
        relay.stdout.readline()  # it listens once it says so
        message = "Subject: Ulmira error 0A1B2C3D\r\n\r\nfirst line\r\n.leading dot\r\nlast\r\n"
        for _ in range(2):
            subprocess.run(["curl", "--silent", "--show-error", "--url", "smtp://127.0.0.1:%d" % port,
                            "--mail-from", "bugs@ulmira.test", "--mail-rcpt", "errors@ulmira.test",
                            "--upload-file", "-"], input=message.encode(), check=True, timeout=20)
        deadline = time.monotonic() + 10
        while len(glob.glob(os.path.join(folder, "*.eml"))) < 2 and time.monotonic() < deadline:
            time.sleep(0.05)
        files = sorted(glob.glob(os.path.join(folder, "*.eml")))
        if len(files) != 2:
            print("FAILED: %d stored messages, not 2" % len(files))
            return 1
        with open(files[0], "rb") as stored:
            text = stored.read().decode()
        for expected in ("X-Envelope-From: <bugs@ulmira.test>", "X-Envelope-To: <errors@ulmira.test>",
                         "Subject: Ulmira error 0A1B2C3D", "\r\n.leading dot\r\n", "last\r\n"):
            if expected not in text:
                print("FAILED: %r not in the stored message:\n%s" % (expected, text))
                return 1
        return 0
    finally:
        relay.terminate()
        relay.wait(10)
        for path in glob.glob(os.path.join(folder, "*")):
            os.remove(path)
        os.rmdir(folder)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
