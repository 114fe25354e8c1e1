#!/usr/bin/env python3
"""Drives the real ulmira binary as a user would, through the accessibility
bus: under its own Xvfb and session D-Bus, against ulmira-server on a fresh
demo database on a free loopback port. Logs in as SUPER, sees the menu's
module buttons, opens Labour and IPM and returns from each, logs out, and
sees a wrong password refused, and raises the test error, whose report the
demo's mail relay receives. Every process it starts ends with it."""

import argparse
import email
import glob
import json
import os
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

TIMEOUT_S = 20.0


class Failure(Exception):
    pass


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def closed_url(scheme, path=""):
    return f"{scheme}://127.0.0.1:{free_port()}{path}"  # nothing listens: no traffic leaves


def poll(what, found, timeout=TIMEOUT_S):
    deadline = time.monotonic() + timeout
    while True:
        value = found()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.05)


class Processes:
    """Started processes, each in its own process group, ended in reverse."""

    def __init__(self):
        self.started = []

    def start(self, name, command, **options):
        process = subprocess.Popen(command, start_new_session=True, **options)
        self.started.append((name, process))
        return process

    def stop_all(self):
        for name, process in reversed(self.started):
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
            else:
                # Its group may still hold what it started (bus services).
                try:
                    os.killpg(process.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass


def start_display(processes, work):
    read_end, write_end = os.pipe()
    processes.start("Xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=[write_end],
                    stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "xvfb.log"), "w"))
    os.close(write_end)
    with os.fdopen(read_end) as display:
        number = display.readline().strip()
    if not number:
        raise Failure("Xvfb did not start; see xvfb.log")
    return ":" + number


def start_session_bus(processes, work, environment):
    bus = processes.start("dbus-daemon", ["dbus-daemon", "--session", "--nofork", "--print-address=1",
                                          "--address=unix:path=" + os.path.join(work, "bus")],
                          stdout=subprocess.PIPE, stderr=open(os.path.join(work, "dbus.log"), "w"),
                          env=environment, text=True)
    address = bus.stdout.readline().strip()
    if not address:
        raise Failure("dbus-daemon did not start; see dbus.log")
    return address


def start_server(processes, arguments, work, environment):
    database = os.path.join(work, "demo.sqlite")
    subprocess.run([arguments.server, "--init-demo", database], check=True, stdout=subprocess.DEVNULL)
    password_hash = subprocess.run([arguments.server, "--hash-password"], input=environment["ULMIRA_TRANSPORT_PASSWORD"],
                                   check=True, capture_output=True, text=True).stdout.strip()
    port = free_port()
    config = os.path.join(work, "server.json")
    with open(config, "w") as out:
        json.dump({"address": "127.0.0.1", "port": port,
                   "transport": {"user": environment["ULMIRA_TRANSPORT_USER"], "password_hash": password_hash},
                   "databases": {"DEMO": {"driver": "QSQLITE", "location": database}}}, out)
    processes.start("ulmira-server", [arguments.server, "--config", config],
                    stdout=open(os.path.join(work, "server.log"), "w"), stderr=subprocess.STDOUT)

    def answers():
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.2):
                return True
        except OSError:
            return False
    poll("the server on port %d" % port, answers)
    return port


def write_settings(arguments, environment, port):
    server = "127.0.0.1:%d" % port
    tool = arguments.settings_tool
    tls = ["--tls-ca", arguments.tls_ca] if arguments.tls_ca else []
    subprocess.run([tool, "set-defaults", "--username", arguments.user, "--database", arguments.database,
                    "--parameters", "", "--server-one", server, "--server-two", server] + tls, env=environment,
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run([tool, "set-password"], input=arguments.password + "\n", env=environment, check=True, text=True,
                   stdout=subprocess.DEVNULL)
    if arguments.transport_password_file:
        with open(arguments.transport_password_file) as password:
            subprocess.run([tool, "set-transport-password"], stdin=password, env=environment, check=True,
                           stdout=subprocess.DEVNULL)
    subprocess.run([tool, "add-database", arguments.database, "Site", server, server], env=environment, check=True,
                   stdout=subprocess.DEVNULL)


class User:
    """What a person does, done through the accessibility tree."""

    def __init__(self, pyatspi, client):
        self.pyatspi = pyatspi
        self.client = client

    def application(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            try:
                if application is not None and application.get_process_id() == self.client.pid:
                    return application
            except Exception:
                continue
        return None

    def showing(self, accessible):
        return accessible.getState().contains(self.pyatspi.STATE_SHOWING)

    def find(self, role, name):
        """The shown control with this role and name, or None."""
        if self.client.poll() is not None:
            raise Failure("ulmira ended with %s" % self.client.returncode)
        application = self.application()
        if application is None:
            return None
        try:
            return self.pyatspi.findDescendant(
                application, lambda a: a.getRoleName() == role and a.name == name and self.showing(a))
        except Exception:
            return None  # the tree changed under the search; look again

    def shown_controls(self):
        """What a person sees now, for the failure message."""
        application = self.application()
        if application is None:
            return "no application on the accessibility bus"
        found = self.pyatspi.findAllDescendants(application, lambda a: self.showing(a) and a.name)
        return ", ".join('%s "%s"' % (a.getRoleName(), a.name) for a in found)

    def wait_for(self, role, name):
        try:
            return poll('%s "%s"' % (role, name), lambda: self.find(role, name))
        except Failure as failure:
            raise Failure("%s; shown: %s" % (failure, self.shown_controls())) from None

    def gone(self, role, name):
        poll('%s "%s" to go' % (role, name), lambda: self.find(role, name) is None)

    def press(self, role, name):
        self.wait_for(role, name).queryAction().doAction(0)

    def press_module(self, name):
        # A group title can carry the same caption; it comes before the module button.
        def module_button():
            buttons = self.pyatspi.findAllDescendants(
                self.application(), lambda a: a.getRoleName() == "push button" and a.name == name and self.showing(a))
            return buttons[-1] if buttons else None
        poll('the module button "%s"' % name, module_button).queryAction().doAction(0)

    def type_into(self, name, text):
        self.wait_for("password text", name).queryEditableText().setTextContents(text)


def start_mail_relay(processes, arguments, work):
    port = free_port()
    relay = processes.start("demo-mail", [sys.executable, arguments.mail_relay, "--port", str(port),
                                          "--folder", os.path.join(work, "mail")],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    relay.stdout.readline()  # it listens once it says so
    return "smtp://127.0.0.1:%d" % port


def drive_site_login(user, database):
    """A user the operator added logs in to the site's own database and out again."""
    user.wait_for("push button", "Login " + database)
    user.press("push button", "Login " + database)
    user.wait_for("push button", "Logout " + database)
    user.press("push button", "Logout " + database)
    user.wait_for("push button", "Login " + database)


def drive_untrusted(user, database):
    """A server whose certificate the tablet's CA did not sign gets no login."""
    user.wait_for("push button", "Login " + database)
    user.press("push button", "Login " + database)
    notice = user.wait_for("dialog", database + " Connection Error")

    def names(accessible):
        for child in accessible:
            if child is not None:
                yield child.name or ""
                yield from names(child)
    text = " ".join(names(notice))
    print("refused: " + text)
    if "The server's certificate could not be verified." not in text:
        raise Failure("the refusal does not say the certificate could not be verified: " + text)
    user.press("push button", "Ok")
    user.gone("dialog", database + " Connection Error")
    user.wait_for("push button", "Login " + database)


def drive(user, work):
    user.wait_for("push button", "Login DEMO")
    user.press("push button", "Login DEMO")
    for module in ("Labour", "IPM"):
        user.wait_for("push button", module)
    user.wait_for("push button", "Logout DEMO")

    for module in ("Labour", "IPM"):
        user.press_module(module)
        user.press("push button", "Main Menu")
        user.wait_for("push button", "Logout DEMO")

    user.press("push button", "Logout DEMO")
    user.wait_for("push button", "Login DEMO")

    user.type_into("Password", "not-the-password")
    user.press("push button", "Login DEMO")
    refusal = user.wait_for("dialog", "DEMO Login Unsuccessful")
    print("refused: " + " ".join(child.name for child in refusal if child is not None and child.name))
    user.press("push button", "Ok")
    user.gone("dialog", "DEMO Login Unsuccessful")
    user.wait_for("push button", "Login DEMO")

    # A report that says it was sent has reached the relay.
    user.press("push button", "Login settings")
    user.press("push button", "Error Test")
    user.wait_for("dialog", "[DEMO/SUPER] An unexpected error has been encountered")
    user.press("push button", "Ok")
    mail = poll("the error report's mail", lambda: glob.glob(os.path.join(work, "mail", "*.eml")))
    with open(mail[0], "rb") as stored:
        report = email.message_from_bytes(stored.read()).get_payload(decode=True).decode()
    if "Error message: Error notification generated." not in report:
        raise Failure("the mailed report lacks the error's message:\n" + report)
    user.press("push button", "Cancel")
    user.wait_for("push button", "Login DEMO")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--client", required=True)
    parser.add_argument("--server", help="the server program, started on a fresh demo database")
    parser.add_argument("--running-server-port", type=int,
                        help="a server already running on this loopback port, on the demo database; the "
                             "transport credentials come from ULMIRA_TRANSPORT_USER and ULMIRA_TRANSPORT_PASSWORD")
    parser.add_argument("--settings-tool", required=True)
    parser.add_argument("--style", help="copied into the working folder; without it the client finds its own")
    parser.add_argument("--mail-relay", required=True)
    parser.add_argument("--database", default="DEMO")
    parser.add_argument("--user", default="super")
    parser.add_argument("--password", default="super-demo")
    parser.add_argument("--tls-ca", help="the tablet speaks https to the server, trusting this CA certificate")
    parser.add_argument("--transport-password-file", help="the site's transport password, stored in the settings")
    parser.add_argument("--expect", choices=("demo", "site-login", "untrusted"), default="demo",
                        help="what the run does: the demo's whole tour, a site user's login, or a refused server")
    arguments = parser.parse_args()
    if bool(arguments.server) == bool(arguments.running_server_port):
        parser.error("give either --server or --running-server-port")
    for name in ("client", "server", "settings_tool", "style", "mail_relay", "tls_ca", "transport_password_file"):
        if getattr(arguments, name):
            setattr(arguments, name, os.path.abspath(getattr(arguments, name)))

    started = time.monotonic()
    work = tempfile.mkdtemp(prefix="ulmira-e2e-")
    processes = Processes()
    failed = True
    try:
        home = os.path.join(work, "home")
        run = os.path.join(work, "run")
        for folder in (os.path.join(home, "Documents"), os.path.join(home, "Pictures"), run,
                       os.path.join(work, "runtime")):
            os.makedirs(folder)
        os.chmod(os.path.join(work, "runtime"), 0o700)
        if arguments.style:
            shutil.copy(arguments.style, run)
        environment = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local/share"),
            "XDG_RUNTIME_DIR": os.path.join(work, "runtime"),
            "LANG": "C.UTF-8",
            "ULMIRA_TRANSPORT_USER": os.environ.get("ULMIRA_TRANSPORT_USER", "e2e-tablet"),
            "ULMIRA_TRANSPORT_PASSWORD": os.environ.get("ULMIRA_TRANSPORT_PASSWORD", secrets.token_urlsafe(16)),
            "ULMIRA_WEB_URL": closed_url("https"),
            "ULMIRA_GEOIP_URL": closed_url("http", "/json"),
            "ULMIRA_REPORT_DIR": os.path.join(work, "reports"),
            "ULMIRA_KEYBOARD_PROGRAM": "true",
        }
        environment["DISPLAY"] = start_display(processes, work)
        environment["DBUS_SESSION_BUS_ADDRESS"] = start_session_bus(processes, work, environment)
        environment["ULMIRA_SMTP_URL"] = start_mail_relay(processes, arguments, work)
        port = arguments.running_server_port or start_server(processes, arguments, work, environment)
        write_settings(arguments, environment, port)

        client_environment = dict(environment, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                                  QT_ACCESSIBILITY="1")
        client = processes.start("ulmira", [arguments.client], cwd=run, env=client_environment,
                                 stdout=open(os.path.join(work, "client.log"), "w"), stderr=subprocess.STDOUT)

        # pyatspi finds the accessibility bus through the session bus of this environment.
        os.environ.update(environment)
        import pyatspi
        user = User(pyatspi, client)
        if arguments.expect == "site-login":
            drive_site_login(user, arguments.database)
        elif arguments.expect == "untrusted":
            drive_untrusted(user, arguments.database)
        else:
            drive(user, work)
        failed = False
        print("passed in %.1f s" % (time.monotonic() - started))
    except Exception as error:  # reported with the logs; the processes end either way
        print("FAILED: %s: %s" % (type(error).__name__, error), file=sys.stderr)
    finally:
        processes.stop_all()
        if failed:
            for log in ("client.log", "server.log", "dbus.log", "xvfb.log"):
                path = os.path.join(work, log)
                if os.path.exists(path):
                    with open(path) as text:
                        print("--- %s\n%s" % (log, text.read()[-3000:]), file=sys.stderr)
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
