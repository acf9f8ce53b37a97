#!/usr/bin/env python3
"""The SSH door tried as visitors and strangers would, with Debian's ssh client.

    tests/ssh/door_test.py INSTALL_PREFIX      (as root; run by .ci/ssh-checks)

The door's sshd runs from the installed configuration, unchanged but for the port, the listen
address and a throwaway host key given on its command line, in a mount namespace of its own
whose /run is a fresh tmpfs: the unit's runtime directory and sshd's privilege separation
directory are made there, as the unit makes them, and the machine's /run is not touched. The
visitors log in as a throwaway account made as dorvish-ssh-setup makes the real one. Every
client runs on a pseudo-terminal of its own, as a person's terminal holds it, unless a check
says otherwise. Everything is removed at the end, however the test ends: accounts, keys,
processes (each by its id), directories.

Runs as Python's unittest: one test a group of checks, in order, each check a subtest that
prints its line; the figures are printed among them.
"""

import os
import pwd
import re
import select
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

MARK = "Dorvish SSH door test"  # the comment of this test's accounts, with the run's pid
BANNER = b"Dorvish the Artificially Intelligent Gossiping Manic Therapist Chat Program"
GOODBYE = b"Goodbye! See you later!"
FIFTY = 50

CURRENT = []  # the test case running now, whose subtests the checks are


def check(ok, what, detail=""):
    """One check of the running test: a subtest of its own, so that the group goes on past a
    failure and unittest reports each one."""
    print(f"{'ok' if ok else 'FAIL'}: {what}", flush=True)
    with CURRENT[0].subTest(what):
        CURRENT[0].assertTrue(ok, detail or what)
    return ok


def visible(data):
    """Bytes with control characters shown, for failure reports."""
    text = data.decode("latin-1")
    return "".join(c if 32 <= ord(c) < 127 or c == "\n" else f"<{ord(c)}>" for c in text)


def run(*args, **kw):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def processes_of(uid):
    """Process ids whose real user is uid (zombies, which have ended, aside)."""
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/status") as f:
                    for line in f:
                        if line.startswith("State:") and line.split()[1] == "Z":
                            break
                        if line.startswith("Uid:"):
                            if int(line.split()[1]) == uid:
                                pids.append(int(entry))
                            break
            except OSError:
                pass
    return pids


def command_line(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return ""


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(entry))
            except (OSError, IndexError, ValueError):
                pass
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def kill_all(pids, sig=signal.SIGKILL):
    for pid in pids:
        try:
            os.kill(pid, sig)
        except ProcessLookupError:
            pass


def until(condition, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def remove_account(name):
    try:
        uid = pwd.getpwnam(name).pw_uid
    except KeyError:
        return
    # userdel refuses an account that still has a process, even one on its way out.
    until(lambda: (kill_all(processes_of(uid)), not processes_of(uid))[1], 10)
    p = subprocess.run(["userdel", name], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if p.returncode != 0:
        print(f"door_test.py: could not remove the account {name}: {p.stdout.strip()}", file=sys.stderr)


def make_account(name, shell, home):
    """An account as dorvish-ssh-setup makes the door's: system account, password deleted,
    no ageing, the given login shell and home."""
    run("useradd", "--system", "--user-group", "--no-create-home", "--home-dir", home, "--shell", shell,
        "--comment", f"{MARK} {os.getpid()}", name)
    run("passwd", "--quiet", "--delete", name)
    run("chage", "--mindays", "0", "--maxdays", "-1", "--inactive", "-1", "--expiredate", "-1", name)
    return pwd.getpwnam(name).pw_uid


def sweep_leftover_accounts():
    """Accounts of earlier runs that were killed before they could clean up."""
    for entry in pwd.getpwall():
        if entry.pw_gecos.startswith(MARK + " "):
            pid = entry.pw_gecos[len(MARK) + 1:]
            if pid.isdigit() and not os.path.exists(f"/proc/{pid}"):
                remove_account(entry.pw_name)


class Sshd:
    """The door's sshd from the installed configuration, in a mount namespace of its own."""

    def __init__(self, env, extra_options=(), limit=None):
        self.env = env
        self.port = free_port()
        self.log_path = os.path.join(env.scratch, f"sshd-{self.port}.log")
        options = ["-p", str(self.port), "-o", "ListenAddress=127.0.0.1",
                   "-o", f"HostKey={env.host_key}", "-o", f"AllowUsers={env.user}"]
        if limit is not None:
            options += ["-o", f"SetEnv=DORVISH_SSH_DIR=/run/dorvish-ssh/door DORVISH_SSH_LIMIT={limit}"]
        options += list(extra_options)
        user = env.user
        # What the unit does before it starts sshd: its runtime directory, sshd's privilege
        # separation directory, and the account's private directory for the door.
        script = ("mount -t tmpfs -o mode=0755 dorvish-ssh-test /run && mkdir -m 0755 /run/sshd /run/dorvish-ssh"
                  f" && install -d -o {user} -g {user} -m 0700 /run/dorvish-ssh/door"
                  ' && exec /usr/sbin/sshd -D -e -f "$0" "$@"')
        self.log = open(self.log_path, "wb")
        self.proc = subprocess.Popen(["unshare", "--mount", "--propagation", "private", "sh", "-c", script,
                                      env.config] + options,
                                     stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
                                     start_new_session=True)
        env.sshds.append(self)
        if not until(self.listening, 10):
            raise RuntimeError(f"sshd did not start:\n{self.log_text()}")

    def listening(self):
        if self.proc.poll() is not None:
            return False
        try:
            with socket.create_connection(("127.0.0.1", self.port), timeout=1) as s:
                return s.recv(64).startswith(b"SSH-2.0-")
        except OSError:
            return False

    def door_dir(self):
        """The door's directory, seen from inside the namespace."""
        return f"/proc/{self.proc.pid}/root/run/dorvish-ssh/door"

    def made(self):
        """What anything made in the door's directory but its slot files: the conversations
        are guests, which write nothing, so this stays empty."""
        try:
            return [e for e in os.listdir(self.door_dir()) if not re.fullmatch(r"slot\.[0-9]+", e)]
        except OSError as error:
            return [f"(cannot read the door's directory: {error})"]

    def log_text(self):
        self.log.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def stop(self):
        if self.proc.poll() is None:
            family = descendants(self.proc.pid)
            os.kill(self.proc.pid, signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                pass
            kill_all([self.proc.pid] + family)
            self.proc.wait()
        self.log.close()


class Client:
    """Debian's ssh client on a pseudo-terminal of its own (or on pipes with tty=False)."""

    def __init__(self, env, sshd, args=(), user=None, source="127.0.0.1", tty=True, stdin_data=None):
        self.env = env
        self.out = b""
        self.mark = 0
        self.started = time.monotonic()
        command = env.ssh_command(sshd.port, user or env.user, source) + list(args)
        if tty:
            self.master, self.slave = os.openpty()
            self.before = termios.tcgetattr(self.slave)
            self.proc = subprocess.Popen(command, stdin=self.slave, stdout=self.slave, stderr=self.slave,
                                         start_new_session=True, env=env.client_env)
        else:
            self.master = self.slave = None
            self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=subprocess.PIPE, start_new_session=True, env=env.client_env)
            self.stdin_data = stdin_data
        env.clients.append(self)

    def communicate(self, timeout=20):
        """The client's output once it ends; one still running after timeout is killed (a check
        that expected it to end then fails on what it printed)."""
        try:
            return self.proc.communicate(self.stdin_data, timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            out, err = self.proc.communicate()
            return out, err + b"\n(still running after %d s: killed)" % timeout

    def pump(self, timeout):
        readable, _, _ = select.select([self.master], [], [], timeout)
        if readable:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return False
            self.out += data
            return True
        return False

    def expect(self, needle, timeout=20):
        """Waits for needle after the last match; returns the time it appeared, or None."""
        return time.monotonic() if self.expect_any([needle], timeout) is not None else None

    def expect_any(self, needles, timeout=20):
        """Waits for the first of needles after the last match; returns it, or None."""
        deadline = time.monotonic() + timeout
        while True:
            hits = [(self.out.find(n, self.mark), n) for n in needles]
            hits = [(at, n) for at, n in hits if at >= 0]
            if hits:
                at, n = min(hits)
                self.mark = at + len(n)
                return n
            left = deadline - time.monotonic()
            if left <= 0 or (self.proc.poll() is not None and not self.pump(0.2)):
                return None
            self.pump(min(left, 0.5))

    def type(self, data):
        os.write(self.master, data)

    def say(self, line):
        """Types a line and Enter; returns the time Enter was sent."""
        self.type(line)
        self.expect(line, 10)
        sent = time.monotonic()
        self.type(b"\r")
        return sent

    def leave(self):
        """BYE, answering the program's question first whenever it will not let go yet."""
        for _ in range(10):
            self.say(b"bye")
            if self.expect_any([GOODBYE, b"I asked you"]) != b"I asked you":
                break
            self.expect(b"\r\n>")
            self.say(b"yes")
            self.expect(b"\r\n>")
        return GOODBYE in self.out

    def wait(self, timeout=20):
        deadline = time.monotonic() + timeout
        while self.proc.poll() is None and time.monotonic() < deadline:
            if self.master is not None:
                self.pump(0.1)
            else:
                time.sleep(0.05)
        if self.master is not None:
            while self.pump(0.05):
                pass
        return self.proc.poll()

    def terminal_restored(self):
        return termios.tcgetattr(self.slave) == self.before

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        for fd in {self.master, self.slave} - {None}:
            try:
                os.close(fd)
            except OSError:
                pass
        self.master = self.slave = None


class Env:
    def __init__(self, prefix):
        self.prefix = prefix
        self.sshds, self.clients, self.accounts = [], [], []
        program_dir = next((d for d in ("lib/games/dorvish", "lib/dorvish")
                            if os.path.exists(os.path.join(prefix, d, "dorvish-ssh-login"))), None)
        if program_dir is None:
            sys.exit(f"door_test.py: {prefix}: no SSH door installed there (no lib/dorvish/dorvish-ssh-login)")
        template_dir = "share/games/dorvish" if "games" in program_dir else "share/dorvish"
        self.login = os.path.join(prefix, program_dir, "dorvish-ssh-login")
        self.setup = os.path.join(prefix, program_dir, "dorvish-ssh-setup")
        self.config = os.path.join(prefix, template_dir, "ssh", "sshd_config")
        self.template_name = os.path.join(prefix, template_dir, "Dorvish.Nam")
        tag = os.getpid() % 100000
        self.user, self.other = f"dvssh{tag}", f"dvsshx{tag}"
        self.scratch = tempfile.mkdtemp(prefix="dorvish-ssh-test-")
        try:
            os.chmod(self.scratch, 0o755)
            self.host_key = os.path.join(self.scratch, "host_ed25519_key")
            run("ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "throwaway", "-f", self.host_key)
            home = os.path.join(self.scratch, "client-home")
            os.mkdir(home)
        except BaseException:
            subprocess.run(["rm", "-rf", "--", self.scratch])
            raise
        self.client_env = {"PATH": "/usr/bin:/bin", "HOME": home, "TERM": "xterm", "LANG": "C.UTF-8"}
        self.known_hosts = os.path.join(self.scratch, "known_hosts")

    def ssh_command(self, port, user, source):
        return ["ssh", "-F", "/dev/null", "-p", str(port), "-b", source,
                "-o", "BatchMode=yes", "-o", "ConnectTimeout=10", "-o", "StrictHostKeyChecking=yes",
                "-o", f"UserKnownHostsFile={self.known_hosts}", "-o", "HostKeyAlgorithms=ssh-ed25519",
                "-o", "GlobalKnownHostsFile=/dev/null", "-o", "IdentityFile=none",
                f"{user}@127.0.0.1"]

    def trust(self, sshd):
        with open(self.host_key + ".pub") as f:
            key = f.read().split()[:2]
        with open(self.known_hosts, "a") as f:
            f.write(f"[127.0.0.1]:{sshd.port} {' '.join(key)}\n")

    def cleanup(self):
        for client in self.clients:
            client.close()
        for sshd in self.sshds:
            sshd.stop()
        for name in self.accounts:
            remove_account(name)
        subprocess.run(["rm", "-rf", "--", self.scratch])


def conversation_process(uid, name):
    """The pid of the account's process running the named installed script or program."""
    for pid in processes_of(uid):
        words = command_line(pid).split()
        if any(w.endswith("/" + name) for w in words[:2]):
            return pid
    return None


def gone(pid):
    """A process that has exited (a zombie waiting for its parent counts as gone)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def conversations(uid):
    """The account's programs running a guest conversation."""
    return sum(1 for pid in processes_of(uid) if re.search(r"/dorvish --guest$", command_line(pid)))


def nothing_left(sshd, uid, timeout):
    """True once, within timeout seconds, the account has no process left and nothing was made
    in the door's directory."""
    return until(lambda: not processes_of(uid) and not sshd.made(), timeout)


# --- The checks --------------------------------------------------------------------------------

def check_setup_script(env):
    """dorvish-ssh-setup and --remove for the real account, where the machine has neither the
    account nor /etc/dorvish (as on a fresh CI machine). Runs in a mount namespace whose /run is
    fresh, so the /run/sshd it makes for sshd's check does not stay."""
    if os.path.exists("/etc/dorvish") or any(e.pw_name == "dorvish" for e in pwd.getpwall()):
        raise unittest.SkipTest("dorvish-ssh-setup: this machine has a dorvish account or /etc/dorvish of its own")

    def setup(*args):
        return subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c",
                               'mount -t tmpfs tmpfs /run && exec "$0" "$@"', env.setup] + list(args),
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)

    try:
        first = setup()
        entry = next((e for e in pwd.getpwall() if e.pw_name == "dorvish"), None)
        with open("/etc/shadow") as f:
            shadow = next((line.rstrip("\n").split(":") for line in f if line.startswith("dorvish:")), None)
        keys = ["/etc/dorvish/ssh_host_ed25519_key", "/etc/dorvish/ssh_host_rsa_key"]
        modes = [oct(os.stat(k).st_mode & 0o777) if os.path.exists(k) else None for k in keys]
        check(first.returncode == 0 and entry is not None and entry.pw_shell == env.login and
              entry.pw_dir == "/run/dorvish-ssh" and entry.pw_uid < 1000 and shadow is not None and
              shadow[1] == "" and shadow[4] in ("", "-1") and shadow[7] == "" and modes == ["0o600", "0o600"],
              "dorvish-ssh-setup: a system account with the door as its shell, its password deleted and no "
              "ageing; the door's own host keys, private",
              f"status {first.returncode}\n{first.stdout}\naccount {entry}\nshadow {shadow}\nkey modes {modes}")
        stamps = [os.stat(k).st_mtime_ns for k in keys]
        second = setup()
        check(second.returncode == 0 and "in place" in second.stdout and
              [os.stat(k).st_mtime_ns for k in keys] == stamps,
              "dorvish-ssh-setup again: the account and keys in place are kept", second.stdout)
        removed = setup("--remove")
        check(removed.returncode == 0 and not any(e.pw_name == "dorvish" for e in pwd.getpwall()) and
              not os.path.exists("/etc/dorvish"),
              "dorvish-ssh-setup --remove: the account and the host keys are gone", removed.stdout)
    finally:
        if any(e.pw_name == "dorvish" and e.pw_shell == env.login for e in pwd.getpwall()):
            remove_account("dorvish")
        subprocess.run(["rm", "-rf", "/etc/dorvish"])


def check_effective_settings(env):
    """What sshd makes of the installed configuration, for the settings no client can show."""
    out = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c",
                          'mount -t tmpfs tmpfs /run && mkdir /run/sshd && exec /usr/sbin/sshd -T -f "$0" "$@"',
                          env.config, "-o", f"HostKey={env.host_key}"],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True).stdout
    settings = {}
    for line in out.splitlines():
        key, _, value = line.partition(" ")
        settings.setdefault(key, value)
    wanted = {
        "port": "2222", "usepam": "no", "permitemptypasswords": "yes", "passwordauthentication": "yes",
        "pubkeyauthentication": "no", "kbdinteractiveauthentication": "no", "permitrootlogin": "no",
        "allowusers": "dorvish", "forcecommand": env.login, "disableforwarding": "yes",
        "allowtcpforwarding": "no", "allowagentforwarding": "no", "allowstreamlocalforwarding": "no",
        "x11forwarding": "no", "permittunnel": "no", "permituserrc": "no", "permituserenvironment": "no",
        "acceptenv": None, "subsystem": None, "maxsessions": "1", "printmotd": "no",
        "maxstartups": "64:30:128", "persourcemaxstartups": "8", "clientaliveinterval": "30",
        "clientalivecountmax": "4", "channeltimeout": "session:*=30m", "unusedconnectiontimeout": "60",
    }
    wrong = {k: (settings.get(k), v) for k, v in wanted.items() if settings.get(k) != v}
    check(not wrong, "sshd -T: the installed configuration lets in one account, forces the door, "
          "forwards nothing, takes no environment, has no subsystem and keeps its limits",
          "\n".join(f"  {k}: {got!r}, wanted {want!r}" for k, (got, want) in wrong.items()) + "\n" + out[:2000])


def check_unit(env):
    """The installed unit as systemd reads it: no unknown or invalid setting, and it runs the
    installed configuration."""
    unit = os.path.join(env.prefix, "lib/systemd/system/dorvish-ssh.service")
    if not os.path.exists("/usr/bin/systemd-analyze"):
        raise unittest.SkipTest("systemd-analyze verify: systemd-analyze is not installed")
    p = subprocess.run(["systemd-analyze", "verify", "--man=no", unit], capture_output=True, text=True)
    with open(unit) as f:
        text = f.read()
    check(p.returncode == 0 and not (p.stdout + p.stderr).strip() and
          f"ExecStart=/usr/sbin/sshd -D -e -f {env.config}\n" in text and f"{env.setup} first" in text,
          "the unit: systemd takes every setting, and it runs the installed configuration",
          p.stdout + p.stderr)
    # Under systemd (not here) a device allow-list would leave sshd without pseudo-terminals.
    limiting = re.findall(r"^(PrivateDevices=yes|DeviceAllow=.*|DevicePolicy=.*|ProtectClock=yes)$", text, re.M)
    check(not limiting, "the unit leaves sshd the pseudo-terminals (no device limits)", repr(limiting))


def su_in_door(env, sshd, *settings, stdin=subprocess.DEVNULL):
    """`su` from the other account to the door's, in the door's mount namespace (so it finds
    the door's directory), keeping an environment with the given settings."""
    return subprocess.Popen(["nsenter", f"--target={sshd.proc.pid}", "--mount",
                             "setpriv", f"--reuid={env.other}", f"--regid={env.other}", "--init-groups",
                             "env"] + list(settings) + ["su", env.user, "-c", "/bin/sh"],
                            stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def check_local_switch(env, sshd, uid):
    """A local user who switches to the door's account with `su`, keeping a PATH and settings
    of their own, gets the conversation and runs nothing of theirs as the account; a faked
    SSH_CONNECTION and limits of their own change nothing: their sessions count as local ones,
    at most eight, and the address they named is served as ever."""
    evil = os.path.join(env.scratch, "evil")
    marks = os.path.join(env.scratch, "evil-marks")
    os.mkdir(evil)
    os.mkdir(marks)
    os.chmod(evil, 0o755)
    os.chmod(marks, 0o1777)
    for tool in ["stat", "mkdir", "flock", "grep", "wc", "id", "dirname", "readlink", "mktemp", "cat", "env",
                 "rm", "kill", "stty", "logger"]:
        path = os.path.join(evil, tool)
        with open(path, "w") as f:
            f.write(f"#!/bin/sh\n/usr/bin/id > {marks}/{tool}\nexec /usr/bin/{tool} \"$@\"\n")
        os.chmod(path, 0o755)
    p = su_in_door(env, sshd, f"PATH={evil}:/usr/bin:/bin")
    out, err = p.communicate(timeout=30)
    if b"Authentication failure" in err:
        raise unittest.SkipTest("su to the door's account: this machine's PAM asks a password for it")
    check(BANNER in out and not os.listdir(marks),
          "su to the door's account with a PATH of one's own: the conversation, and none of one's commands",
          f"ran {os.listdir(marks)}\n{visible(out[-300:] + err)}")

    faked = ["SSH_CONNECTION=127.0.0.90 50000 127.0.0.1 2222", "DORVISH_SSH_PER_SOURCE=100",
             "DORVISH_SSH_LIMIT=1000"]
    held = []
    try:
        for _ in range(9):
            held.append(su_in_door(env, sshd, *faked, stdin=subprocess.PIPE))
            # One at a time, so that each has taken its slot before the next counts.
            until(lambda: conversations(uid) >= min(len(held), 8), 10)
        time.sleep(0.5)
        at_once = conversations(uid)
        visitor = Client(env, sshd, source="127.0.0.90")
        served = visitor.expect(b"- Are you Bob? ") is not None
        visitor.type(b"\x03")
        visitor.wait()
        visitor.close()
    finally:
        outs = [q.communicate(timeout=30)[0] for q in held]
    turned_away = sum(1 for o in outs if b"too many people from your address" in o)
    check(at_once == 8 and turned_away == 1 and served,
          "su with a faked SSH_CONNECTION and DORVISH_SSH_PER_SOURCE=100: eight local sessions, the ninth "
          "turned away, and a visitor from the faked address is served",
          f"{at_once} held at once, {turned_away} turned away, visitor served: {served}")
    check(nothing_left(sshd, uid, 10), "after those: no process left and nothing made in the door's directory",
          f"{[command_line(p) for p in processes_of(uid)]} {sshd.made()}")


def check_conversation(env, sshd, uid):
    """A whole conversation on a terminal: the screen, the name edited with Backspace, a reply,
    BYE; nothing written; the terminal put back; nothing left."""
    with open(env.template_name, "rb") as f:
        template = f.read()
    c = Client(env, sshd)
    first = c.expect(b"- Are you Bob? ")
    seen_start = first is not None and BANNER in c.out
    c.expect(b">>")
    c.say(b"no")
    asked = c.expect(b"What is your name then? ") is not None and c.expect(b">>") is not None
    at = c.mark
    # The Backspace key of the visitor's terminal (DEL) erases the second o.
    c.type(b"Zoo\x7fe")
    c.expect(b"\x08 \x08e", 10)
    c.type(b"\r")
    greeted = c.expect(b"- Greetings, Zoe! Whenever you wish to leave") is not None
    check(seen_start and asked and greeted and c.out[at:].startswith(b"Zoo\x08 \x08e\r\n") and
          c.out.count(b"Zoo") == 1,
          "conversation: the start-up screen and the name question; a name typed with a Backspace arrives "
          "edited, echoed once by the program alone", visible(c.out))
    c.expect(b"\r\n>")
    c.say(b"I feel rather sad today")
    replied = c.expect(b"\r\n- ") is not None and c.expect(b"\r\n>") is not None
    check(replied and c.out.count(b"I feel rather sad today") == 1, "conversation: a line gets a reply",
          visible(c.out[at:]))
    check(conversations(uid) == 1 and not sshd.made(),
          "conversation: the program as a guest, nothing made in the door's directory but its slot",
          f"{[command_line(p) for p in processes_of(uid)]} {sshd.made()}")
    said_goodbye = c.leave()
    with open(env.template_name, "rb") as f:
        template_after = f.read()
    check(said_goodbye and template_after == template and not sshd.made(),
          "BYE: the goodbye; the name kept by nobody (the template untouched, nothing written)",
          f"template {template_after!r}, made {sshd.made()}\n{visible(c.out[at:])}")
    status = c.wait()
    check(status == 0 and c.terminal_restored(), "BYE: the client ends with status 0 and its terminal as it was",
          f"status {status}")
    check(nothing_left(sshd, uid, 10),
          "BYE: no process and no directory left",
          f"{[command_line(p) for p in processes_of(uid)]} {sshd.made()}")
    c.close()
    return first - c.started if first else None


def check_interrupted(env, sshd, uid):
    """Ctrl-C on the visitor's terminal and the client killed mid-line: the conversation ends
    and nothing is left."""
    for what, key in [("Ctrl-C", b"\x03"), ("the client killed", None)]:
        c = Client(env, sshd)
        c.expect(b"- Are you Bob? ")
        c.expect(b">>")
        c.say(b"no")
        c.expect(b"What is your name then? ")
        c.expect(b">>")
        c.say(b"Carol")
        c.expect(b"- Greetings, Carol!")
        c.expect(b"\r\n>")
        c.type(b"I was about to say")
        c.expect(b"I was about to say")
        if key is None:
            c.proc.kill()
        else:
            c.type(key)
        status = c.wait()
        clean = nothing_left(sshd, uid, 10)
        good = clean and (key is None or (status is not None and c.terminal_restored())) and GOODBYE not in c.out
        check(good, f"{what} mid-line: the conversation ends, no process left and nothing made" +
              (", the terminal as it was" if key else ""),
              f"status {status}, left {[command_line(p) for p in processes_of(uid)]} "
              f"{sshd.made()}\n{visible(c.out[-400:])}")
        c.close()


def check_ctrl_z(env, sshd, uid):
    """Ctrl-Z on the visitor's terminal, with no shell above the door to continue it: the
    conversation goes on, and ends with BYE as ever."""
    c = Client(env, sshd)
    c.expect(b"- Are you Bob? ")
    c.expect(b">>")
    c.say(b"yes")
    c.expect(b"- Greetings, Bob!")
    c.expect(b"\r\n>")
    c.type(b"I was")
    c.expect(b"I was")
    c.type(b"\x1a")
    c.type(b" saying")
    going_on = c.expect(b" saying", 10) is not None
    c.type(b"\r")
    replied = c.expect(b"\r\n- ", 10) is not None and c.expect(b"\r\n>", 10) is not None
    left = c.leave() and c.wait() == 0
    check(going_on and replied and left and c.terminal_restored() and
          nothing_left(sshd, uid, 10),
          "Ctrl-Z mid-line: the conversation goes on to a reply and BYE, and leaves nothing",
          visible(c.out[-500:]))
    c.close()


def check_without_terminal(env, sshd, uid):
    """ssh -T: the conversation as over a pipe. A command asked for runs nothing but the
    conversation; a subsystem, scp and other accounts are refused."""
    script = b"yes\nhello there\n" + b"bye\nyes\n" * 10
    c = Client(env, sshd, ["-T"], tty=False, stdin_data=script)
    out, err = c.communicate()
    check(c.proc.returncode == 0 and b"- Greetings, Bob!" in out and GOODBYE in out,
          "ssh -T: a conversation over a pipe to the goodbye", visible(out[-600:] + err))
    probe = "/bin/echo SHELL-$((6*7))"
    cases = [
        ("a command", ["/bin/sh", "-c", "id; " + probe], False),
        ("a command on a terminal", ["-t", "/bin/sh", "-c", "id; " + probe], True),
        ("the client's environment", ["-o", "SetEnv=DORVISH_SSH_LIMIT=0 LD_PRELOAD=/nonexistent.so", "-T"], False),
    ]
    for what, args, tty in cases:
        c = Client(env, sshd, args, tty=tty, stdin_data=b"")
        if tty:
            c.expect(b"- Are you Bob? ")
            c.type(b"\x03")
            c.wait()
            out, err = c.out, b""
        else:
            out, err = c.communicate()
        check(BANNER in out and b"uid=" not in out + err and b"SHELL-42" not in out + err,
              f"{what}: gets the conversation and nothing else", visible(out[-400:] + err))
        c.close()
    c = Client(env, sshd, ["-s", "sftp"], tty=False, stdin_data=b"")
    out, err = c.communicate()
    check(c.proc.returncode != 0 and BANNER not in out and b"subsystem request failed" in err,
          "ssh -s sftp: refused", visible(out + err))
    target = os.path.join(env.scratch, "copied")
    options = ["-F", "/dev/null", "-P", str(sshd.port), "-o", "BatchMode=yes", "-o", "IdentityFile=none",
               "-o", f"UserKnownHostsFile={env.known_hosts}", "-o", "HostKeyAlgorithms=ssh-ed25519"]
    remote = f"{env.user}@127.0.0.1"
    copies = [("sftp", ["sftp", "-q"] + options + ["-b", "-", remote]),
              ("scp", ["scp", "-q"] + options + [f"{remote}:/etc/passwd", target]),
              ("scp -O (the old protocol, a command)",
               ["scp", "-q", "-O"] + options + [f"{remote}:/etc/passwd", target])]
    for what, command in copies:
        p = subprocess.run(command, input=f"get /etc/passwd {target}\n".encode(), capture_output=True,
                           env=env.client_env, timeout=30)
        check(p.returncode != 0 and not os.path.exists(target), f"{what}: refused, nothing copied",
              visible(p.stdout[-300:] + p.stderr))
    for what, user in [("an account not let in (its shell is /bin/sh)", env.other), ("root", "root")]:
        c = Client(env, sshd, ["/bin/sh", "-c", probe], user=user, tty=False, stdin_data=b"")
        out, err = c.communicate()
        check(c.proc.returncode == 255 and b"Permission denied" in err and BANNER not in out and
              b"SHELL-42" not in out, f"{what}: refused", visible(out + err))
    check(nothing_left(sshd, uid, 10),
          "after those: no process and no directory left")


def check_forwarding(env, sshd, uid):
    """-L, -R, -D and -W reach nothing, and a second session on one connection is refused."""
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    listener.settimeout(0.2)
    target = listener.getsockname()[1]
    reached = []

    def accept_loop():
        while listener.fileno() >= 0:
            try:
                conn, _ = listener.accept()
                reached.append(conn)
            except (socket.timeout, OSError):
                if listener.fileno() < 0:
                    return

    threading.Thread(target=accept_loop, daemon=True).start()

    def tunnel_answers(port, socks):
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
                if socks:
                    s.sendall(b"\x05\x01\x00")
                    if s.recv(2) != b"\x05\x00":
                        return False
                    s.sendall(b"\x05\x01\x00\x01" + socket.inet_aton("127.0.0.1") + target.to_bytes(2, "big"))
                    reply = s.recv(10)
                    return len(reply) >= 2 and reply[1] == 0
                s.sendall(b"hello\n")
                return s.recv(16) != b""
        except OSError:
            return False

    for what, flag, socks in [("-L", "L", False), ("-D", "D", True)]:
        port = free_port()
        forward = f"{port}:127.0.0.1:{target}" if flag == "L" else str(port)
        c = Client(env, sshd, ["-N", f"-{flag}", forward], tty=False, stdin_data=None)
        # The client listens only once it is logged in, so a listening port shows it got that far.
        listening = until(lambda: tunnel_answers_ready(port), 10)
        answered = tunnel_answers(port, socks)
        until(lambda: reached, 1)
        check(listening and not answered and not reached, f"{what} forwarding: the tunnel reaches nothing",
              f"listening {listening}, answered {answered}, reached {len(reached)}")
        c.close()
    c = Client(env, sshd, ["-N", "-o", "ExitOnForwardFailure=yes", "-R", f"0:127.0.0.1:{target}"],
               tty=False, stdin_data=None)
    out, err = c.communicate()
    check(c.proc.returncode != 0 and b"forwarding failed" in err and not reached,
          "-R forwarding: refused", visible(err))
    c = Client(env, sshd, ["-W", f"127.0.0.1:{target}"], tty=False, stdin_data=b"hello\n")
    out, err = c.communicate()
    check(c.proc.returncode != 0 and not reached, "-W forwarding: refused", visible(out + err))
    listener.close()

    control = os.path.join(env.scratch, "control")
    master = Client(env, sshd, ["-M", "-S", control, "-o", "ControlPersist=no"])
    master.expect(b"- Are you Bob? ")
    until(lambda: os.path.exists(control), 10)
    second = Client(env, sshd, ["-S", control, "-T"], tty=False, stdin_data=b"yes\nbye\n")
    out, err = second.communicate()
    # (The client then falls back to a connection of its own, which is an ordinary visitor.)
    check(os.path.exists(control) and b"Session open refused by peer" in err and
          master.proc.poll() is None and conversations(uid) == 1,
          "a second session on one connection: refused, the first one goes on", visible(out + err))
    master.type(b"\x03")
    master.wait()
    master.close()
    check(nothing_left(sshd, uid, 10),
          "after those: no process and no directory left")


def tunnel_answers_ready(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


def converse(env, sshd, source, barrier, figures, lines):
    """One of many visitors: connects, waits for everyone to reach the first prompt, talks,
    leaves. Records the time to the first prompt and each reply's time."""
    c = figures["clients"][source]
    try:
        first = c.expect(b"- Are you Bob? ", 60)
        c.expect(b">>", 10)
        if first is None:
            figures["errors"].append(f"{source}: no name question: {visible(c.out[-300:])}")
            barrier.abort()
            return
        figures["first"].append(first - c.started)
        barrier.wait(120)
        c.say(b"yes")
        c.expect(b"- Greetings, Bob!")
        c.expect(b"\r\n>")
        for line in lines:
            sent = c.say(line)
            if c.expect(b"\r\n- ") is None or c.expect(b"\r\n>") is None:
                figures["errors"].append(f"{source}: no reply to {line!r}: {visible(c.out[-300:])}")
                return
            figures["reply"].append(time.monotonic() - sent)
        if not c.leave():
            figures["errors"].append(f"{source}: no goodbye: {visible(c.out[-300:])}")
            return
        if c.wait() != 0:
            figures["errors"].append(f"{source}: ended with status {c.proc.returncode}")
            return
        figures["done"] += 1
    except threading.BrokenBarrierError:
        figures["errors"].append(f"{source}: the others never all arrived")
    except Exception as error:  # a failure of one visitor is reported, never hangs the rest
        figures["errors"].append(f"{source}: {error!r}")


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def check_fifty(env, sshd, uid):
    """Fifty visitors at once, each from an address of its own, each to the goodbye."""
    lines = [b"hello there", b"I feel sad today", b"my mother never calls me", b"do you like cheese"]
    figures = {"first": [], "reply": [], "errors": [], "done": 0, "clients": {}}
    for i in range(FIFTY):
        source = f"127.0.0.{100 + i}"
        figures["clients"][source] = Client(env, sshd, source=source)
        time.sleep(0.01)
    memory = {}

    def sample_memory():
        pids = processes_of(uid) + [p for p in descendants(sshd.proc.pid) if p not in processes_of(uid)]
        total = 0
        for pid in pids:
            try:
                with open(f"/proc/{pid}/smaps_rollup") as f:
                    total += sum(int(l.split()[1]) for l in f if l.startswith("Pss:"))
            except OSError:
                pass
        memory["pss_kib"] = total
        memory["tasks"] = len(pids)
        memory["held"] = conversations(uid)

    # Once every visitor has its first prompt, and before any goes on, the door holds them all.
    barrier = threading.Barrier(FIFTY, action=sample_memory)

    # Daemon threads: a run stopped part way (SIGTERM) does not wait for them on its way out.
    threads = [threading.Thread(target=converse, args=(env, sshd, s, barrier, figures, lines), daemon=True)
               for s in figures["clients"]]
    for t in threads:
        t.start()
    for t in threads:
        t.join(180)
    at_once = memory.get("held", 0)
    check(figures["done"] == FIFTY and at_once == FIFTY and not figures["errors"],
          f"{FIFTY} visitors at once ({at_once} conversations held together), each to the goodbye: {figures['done']}",
          "\n".join(figures["errors"][:10]))
    check(nothing_left(sshd, uid, 20),
          f"after the {FIFTY}: no process and no directory left")
    if figures["first"] and figures["reply"]:
        first, reply = figures["first"], figures["reply"]
        print(f"figures: connect to the first prompt over {len(first)} visitors at once: "
              f"median {statistics.median(first) * 1000:.0f} ms, p99 {percentile(first, 99) * 1000:.0f} ms, "
              f"max {max(first) * 1000:.0f} ms")
        print(f"figures: reply time per line over {len(reply)} lines: median {statistics.median(reply) * 1000:.1f} ms, "
              f"p99 {percentile(reply, 99) * 1000:.1f} ms, max {max(reply) * 1000:.1f} ms")
        print(f"figures: {FIFTY} conversations held: {memory.get('tasks', 0)} processes, "
              f"{memory.get('pss_kib', 0) / 1024:.0f} MiB (proportional set size, sshd included)")
    for c in figures["clients"].values():
        c.close()


def check_service_stopped(env, sshd, uid):
    """The service stopped mid-conversation: systemd sends SIGTERM to every process of the unit
    at once. The conversation ends and the visitor's terminal is put back."""
    c = Client(env, sshd)
    c.expect(b"- Are you Bob? ")
    c.expect(b">>")
    c.type(b"Ye")
    c.expect(b"Ye")
    kill_all([sshd.proc.pid] + descendants(sshd.proc.pid), signal.SIGTERM)
    status = c.wait()
    ended = until(lambda: not processes_of(uid), 10)
    check(status is not None and c.terminal_restored() and ended,
          "the service stopped mid-conversation: it ends, no process is left, the terminal is put back",
          f"status {status}, left {[command_line(p) for p in processes_of(uid)]}")
    c.close()


def check_liveness(env, uid):
    """A door that probes every second and gives up after two missed answers, and closes a
    connection without a session after two seconds: a client that stops answering (stopped
    here, as a machine gone from the network would be) is dropped within about the probes'
    time and its conversation leaves nothing; `ssh -N` is closed."""
    interval, count = 1, 2
    sshd = Sshd(env, ["-o", f"ClientAliveInterval={interval}", "-o", f"ClientAliveCountMax={count}",
                      "-o", "UnusedConnectionTimeout=2s"])
    env.trust(sshd)
    c = Client(env, sshd, source="127.0.0.40")
    reached = c.expect(b"- Are you Bob? ") is not None
    os.kill(c.proc.pid, signal.SIGSTOP)
    stopped = time.monotonic()
    try:
        dropped = nothing_left(sshd, uid, 20)
        took = time.monotonic() - stopped
    finally:
        os.kill(c.proc.pid, signal.SIGCONT)
    print(f"figures: a client that stops answering, probed every {interval} s and given up after {count}: "
          f"its conversation ended {took:.1f} s after it stopped")
    status = c.wait()
    check(reached and dropped and status is not None and c.terminal_restored(),
          "a client that stops answering: dropped, its conversation ends and leaves nothing; once it runs "
          "again it ends with its terminal as it was", f"status {status}")
    c.close()
    idle = Client(env, sshd, ["-N"], source="127.0.0.41", tty=False)
    status = idle.wait(20)
    check(status is not None, "a connection that opens no session (ssh -N) is closed", f"status {status}")
    idle.close()
    sshd.stop()


def check_limits(env, uid):
    """A door with room for four, an idle limit of six seconds and three seconds to log in: a
    client that stalls in its handshake is cut at the login limit; the fifth visitor is told
    to come back; idle conversations are closed and leave nothing; the door serves again."""
    grace = 3
    sshd = Sshd(env, ["-o", "ChannelTimeout=session:*=6s", "-o", f"LoginGraceTime={grace}"], limit=4)
    env.trust(sshd)
    stall = socket.create_connection(("127.0.0.1", sshd.port), timeout=20)
    started = time.monotonic()
    try:
        stall.recv(64)
        cut = stall.recv(64) == b""
    except OSError:
        cut = True
    took = time.monotonic() - started
    stall.close()
    print(f"figures: a client stalled in its handshake, login limit {grace} s: cut after {took:.1f} s")
    check(cut and took < 20, "a client that stalls in its handshake is cut at the login limit", f"after {took:.1f} s")
    held = [Client(env, sshd, source=f"127.0.0.{20 + i}") for i in range(4)]
    ready = all(c.expect(b"- Are you Bob? ", 30) for c in held)
    fifth = Client(env, sshd, source="127.0.0.30")
    turned_away = fifth.expect(b"too many people", 20) is not None
    status = fifth.wait()
    check(ready and turned_away and status not in (None, 0) and BANNER not in fifth.out and
          fifth.terminal_restored() and conversations(uid) == 4,
          "a fifth visitor at a door for four: told to come back later, its terminal put back, the four go on",
          visible(fifth.out))
    fifth.close()
    ended = [c.wait(20) for c in held]
    check(all(s is not None for s in ended) and all(c.terminal_restored() for c in held) and
          nothing_left(sshd, uid, 10),
          "the idle limit: quiet conversations are closed, the clients' terminals put back, nothing left",
          f"statuses {ended} left {[command_line(p) for p in processes_of(uid)]}")
    for c in held:
        c.close()
    c = Client(env, sshd, source="127.0.0.31")
    c.expect(b"- Are you Bob? ")
    c.expect(b">>")
    c.say(b"yes")
    c.expect(b"\r\n>")
    check(c.leave() and c.wait() == 0, "after the flood and the idle limit the door serves again")
    c.close()
    sshd.stop()


def check_per_source(env, sshd, uid):
    """Eight conversations from one address: a ninth from it is told to come back later, while
    a visitor from another address gets in."""
    held = [Client(env, sshd, source="127.0.0.70") for _ in range(8)]
    ready = all(c.expect(b"- Are you Bob? ", 30) for c in held)
    ninth = Client(env, sshd, source="127.0.0.70")
    turned_away = ninth.expect(b"too many people from your address", 20) is not None
    ninth.wait()
    other = Client(env, sshd, source="127.0.0.71")
    served = other.expect(b"- Are you Bob? ") is not None
    check(ready and turned_away and BANNER not in ninth.out and served and conversations(uid) == 9,
          "eight conversations from one address: the ninth from it is turned away, another address gets in",
          visible(ninth.out))
    for c in held + [ninth, other]:
        if c.proc.poll() is None:
            c.type(b"\x03")
        c.wait()
        c.close()
    check(nothing_left(sshd, uid, 10),
          "after those: no process and no directory left")


def check_handshake_flood(env, sshd, uid):
    """Connections from one address that never finish their handshake: the ninth is dropped
    at once, and a visitor from another address is served meanwhile."""
    held = []
    for _ in range(8):
        s = socket.socket()
        s.bind(("127.0.0.60", 0))
        s.connect(("127.0.0.1", sshd.port))
        s.settimeout(10)
        s.recv(64)
        held.append(s)
    ninth = socket.socket()
    ninth.bind(("127.0.0.60", 0))
    ninth.settimeout(10)
    ninth.connect(("127.0.0.1", sshd.port))
    try:
        answer = ninth.recv(64)
    except OSError:
        answer = b""
    ninth.close()
    c = Client(env, sshd, source="127.0.0.61")
    served = c.expect(b"- Are you Bob? ") is not None
    c.type(b"\x03")
    c.wait()
    c.close()
    for s in held:
        s.close()
    check(not answer.startswith(b"SSH-") and served,
          "eight handshakes held open from one address: the ninth from it is dropped, another address is served",
          f"the ninth got {answer!r}")


class SshDoorTest(unittest.TestCase):
    """The door, group by group, in the order written: the later groups stop the shared sshd."""

    prefix = None

    @classmethod
    def setUpClass(cls):
        sweep_leftover_accounts()
        cls.env = Env(cls.prefix)
        # From here on everything made is removed on the way out, whatever the way.
        try:
            cls.uid = make_account(cls.env.user, cls.env.login, "/run/dorvish-ssh")
            cls.env.accounts.append(cls.env.user)
            make_account(cls.env.other, "/bin/sh", "/")
            cls.env.accounts.append(cls.env.other)
            cls.sshd = Sshd(cls.env)
            cls.env.trust(cls.sshd)
        except BaseException:
            cls.env.cleanup()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.env.cleanup()

    def setUp(self):
        CURRENT[:] = [self]

    def test_01_setup_script(self):
        check_setup_script(self.env)

    def test_02_effective_settings(self):
        check_effective_settings(self.env)

    def test_03_unit(self):
        check_unit(self.env)

    def test_04_local_switch(self):
        check_local_switch(self.env, self.sshd, self.uid)

    def test_05_conversation(self):
        first = check_conversation(self.env, self.sshd, self.uid)
        if first is not None:
            print(f"figures: connect to the first prompt, one visitor alone: {first * 1000:.0f} ms")

    def test_06_interrupted(self):
        check_interrupted(self.env, self.sshd, self.uid)

    def test_07_ctrl_z(self):
        check_ctrl_z(self.env, self.sshd, self.uid)

    def test_08_without_terminal(self):
        check_without_terminal(self.env, self.sshd, self.uid)

    def test_09_forwarding(self):
        check_forwarding(self.env, self.sshd, self.uid)

    def test_10_handshake_flood(self):
        check_handshake_flood(self.env, self.sshd, self.uid)

    def test_11_per_source(self):
        check_per_source(self.env, self.sshd, self.uid)

    def test_12_fifty(self):
        check_fifty(self.env, self.sshd, self.uid)

    def test_13_service_stopped(self):
        check_service_stopped(self.env, self.sshd, self.uid)
        self.sshd.stop()

    def test_14_limits(self):
        check_limits(self.env, self.uid)

    def test_15_liveness(self):
        check_liveness(self.env, self.uid)
        check(until(lambda: not processes_of(self.uid), 10),
              "the door's sshd stopped: no process of the account left",
              repr([command_line(p) for p in processes_of(self.uid)]))


def main():
    if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
        sys.exit("usage: door_test.py INSTALL_PREFIX [unittest options]")
    if os.getuid() != 0:
        sys.exit("door_test.py: needs root (accounts, sshd, mount namespaces)")
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("door_test.py: stopped by SIGTERM"))
    SshDoorTest.prefix = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
