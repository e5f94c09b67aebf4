#!/usr/bin/python3
"""Reminders that reach the desktop, end to end with the real binary.

usage: reminders_desktop.py TRUBELIX

A private session bus runs python3-dbusmock's notification daemon; recorded stand-ins of
systemd-run and systemctl come first on PATH. Quitting the windowed game (under xvfb-run) hands
each of the sixteen reminders to a timer: the exact argument vector and the fire times 8 h, 12 h
and 1..14 days after the run are checked. Running a timer's command shows its reminder through
org.freedesktop.Notifications with the title and body byte for byte. The next start stops the
timers not yet fired. Without the notification service, or with systemd-run failing, the
reminders stay listed and the reason is logged once. Exits 77 when a tool is missing.
"""
import datetime
import json
import os
import shutil
import subprocess
import sys
import tempfile

try:
    import dbus
    import dbusmock
    from dbusmock import DBusTestCase
except ImportError:
    print("SKIP: python3-dbusmock is not installed")
    sys.exit(77)
for tool in ("xvfb-run", "dbus-daemon"):
    if not shutil.which(tool):
        print(f"SKIP: {tool} is not installed")
        sys.exit(77)

BIN = os.path.abspath(sys.argv[1])
WORK = tempfile.mkdtemp(prefix="trubelix-reminders-")
STORE = os.path.join(WORK, "prefs.sqlite3")
LOG = os.path.join(WORK, "calls.jsonl")

# The reminder texts by hours (8, 12, and 24 for every daily one), as the game must send them.
TEXTS = {
    8: [("It's fun. \U0001F973", "Can you kill more enemy ?"), ("Enjoy life.", "kill many enemy now!"),
        ("Use your power! \U0001F4AA", "Headshot the  enemy ."), ("Some one is here!", "New levels are waiting for you."),
        ("Fun is every where.", "Time to play!"), ("Make your choice! \u2705", "Whitch level do you like more?"),
        ("Did you know? \U0001F914", "It's time to challenge yourself.")],
    12: [("Hi, are you free now? \U0001F33A", "Come and play. New levels are waiting for you."),
         ("Love is every where. \U0001F60D", "Let's help with your stress."),
         ("Killing time! \U0001F567", "Satisfy by a lots of guns!"),
         ("It's important! \u2757\uFE0F", "Play and get relaxed.")],
    24: [("Play time! \U0001F381", "Kill the enemy and get more coin!"),
         ("Hi,are you free now? \U0001F33A", "Lots of levels are prepared for you. Come and play!"),
         ("It's a pleasure. \u2764\uFE0F", "Enjoy play in Trubelix."),
         ("Time to go \U0001F381", "Can you unlock new guns?")],
}
HOURS = [8, 12] + [24 * d for d in range(1, 15)]


def fail(msg):
    print("FAIL: " + msg, file=sys.stderr)
    sys.exit(1)


def standins():
    d = os.path.join(WORK, "standin")
    os.mkdir(d)
    for name in ("systemd-run", "systemctl"):
        path = os.path.join(d, name)
        with open(path, "w") as f:
            f.write("#!/usr/bin/python3\n"
                    "import json, os, sys\n"
                    "name = os.path.basename(sys.argv[0])\n"
                    "with open(os.environ['STANDIN_LOG'], 'a') as log:\n"
                    "    log.write(json.dumps([name] + sys.argv[1:]) + '\\n')\n"
                    "sys.exit(int(os.environ.get('STANDIN_EXIT_' + name.replace('-', '_'), '0')))\n")
        os.chmod(path, 0o755)
    return d


def base_env():
    env = dict(os.environ)
    env.pop("TRUBELIX_DATA_DIR", None)
    env["PATH"] = STANDIN + os.pathsep + env["PATH"]
    env["STANDIN_LOG"] = LOG
    env["XDG_RUNTIME_DIR"] = os.path.join(WORK, "run")
    env["XDG_DATA_HOME"] = os.path.join(WORK, "data")
    return env


def take_calls():
    if not os.path.exists(LOG):
        return []
    with open(LOG) as f:
        calls = [json.loads(line) for line in f]
    os.remove(LOG)
    return calls


def play(env, frames=20):
    """One windowed run that quits by itself; returns (start, end, stderr) and the recorded calls."""
    start = datetime.datetime.now().replace(microsecond=0)
    r = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", BIN, "--frames", str(frames), "--mute",
                        "--prefs", STORE], env=env, capture_output=True, text=True, timeout=300)
    end = datetime.datetime.now()
    if r.returncode != 0:
        fail(f"windowed run exited {r.returncode}:\n{r.stderr}")
    return start, end, r.stderr, take_calls()


def listing(env):
    r = subprocess.run([BIN, "--reminders", "--prefs", STORE], env=env, capture_output=True, timeout=60)
    if r.returncode != 0:
        fail("--reminders failed")
    rows = [line.split(b"\t") for line in r.stdout.splitlines()]
    return {fire.decode(): (ch.decode(), title, body) for ch, fire, title, body in rows}, len(rows)


def check_timers(calls, start, end):
    """The sixteen systemd-run calls of one quit; returns {id: fire time text}."""
    timers = [c for c in calls if c[0] == "systemd-run"]
    if len(timers) != 16:
        fail(f"expected 16 systemd-run calls, got {len(timers)}: {calls}")
    fires = {}
    for c in timers:
        rid = c[11] if len(c) == 14 else "?"
        fire = c[5][len("--on-calendar="):] if c[5].startswith("--on-calendar=") else "?"
        want = ["systemd-run", "--user", "--quiet", "--collect", f"--unit=trubelix-reminder-{rid}",
                f"--on-calendar={fire}", "--timer-property=AccuracySec=1s", "--description=Trubelix reminder", "--",
                BIN, "--notify", rid, "--prefs", STORE]
        if c != want or not rid.isdigit():
            fail(f"systemd-run argument vector\n  got  {c}\n  want {want}")
        fires[int(rid)] = fire
    offsets = sorted(datetime.datetime.strptime(f, "%Y-%m-%d %H:%M:%S") - start for f in fires.values())
    slack = end - start + datetime.timedelta(seconds=1)
    for got, hours in zip(offsets, HOURS):
        want = datetime.timedelta(hours=hours)
        if not (want - datetime.timedelta(seconds=1) <= got <= want + slack):
            fail(f"a fire time is {got} after the run's start, expected {want}")
    return fires


def main():
    global STANDIN
    STANDIN = standins()
    DBusTestCase.start_session_bus()
    env = base_env()
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    daemon, obj = DBusTestCase.spawn_server_template("notification_daemon", {}, stdout=subprocess.DEVNULL)
    mock = dbus.Interface(obj, dbusmock.MOCK_IFACE)
    try:
        # 1. A quit hands the sixteen reminders over; texts stay off every command line.
        start, end, err, calls = play(env)
        if any(c[0] == "systemctl" for c in calls):
            fail(f"a first start with an empty store stopped timers: {calls}")
        fires = check_timers(calls, start, end)
        listed, count = listing(env)
        if count != 16 or set(listed) != set(fires.values()):
            fail("the timers' fire times are not the listed reminders' fire times")
        for c in calls:
            if any(title.decode() in " ".join(c) for _, title, _ in listed.values()):
                fail("a reminder's text is on a command line")

        # 2. A timer's command shows its reminder, byte for byte, and removes it from the pending ones.
        hours_of = {rid: h for h, rid in zip(HOURS, sorted(fires, key=lambda r: fires[r]))}
        shown = sorted(fires)[:3]
        for rid in shown:
            r = subprocess.run([BIN, "--notify", str(rid), "--prefs", STORE], env=env, capture_output=True,
                               text=True, timeout=60)
            if r.returncode != 0:
                fail(f"--notify {rid} exited {r.returncode}: {r.stderr}")
        notes = mock.GetMethodCalls("Notify")
        if len(notes) != 3:
            fail(f"expected 3 notifications, the daemon got {len(notes)}")
        for (_, args), rid in zip(notes, shown):
            channel, title, body = listed[fires[rid]]
            app, replaces, icon, summary, text, actions, hints, timeout = args
            if summary.encode() != title or text.encode() != body:
                fail(f"reminder {rid} shown as {summary!r} / {text!r}, stored as {title!r} / {body!r}")
            group = 8 if hours_of[rid] == 8 else 12 if hours_of[rid] == 12 else 24
            if (str(summary), str(text)) not in TEXTS[group] or channel != f"Trubelix_channel_{group}":
                fail(f"reminder {rid} ({channel}) is not one of the {group}-hour texts: {summary!r} / {text!r}")
            if (str(app), int(replaces), str(icon), list(actions), int(timeout)) != ("Trubelix", 0, "trubelix", [], -1) \
                    or dict(hints) != {"desktop-entry": "trubelix"}:
                fail(f"Notify arguments {args}")
        if listing(env)[1] != 13:
            fail("shown reminders are still listed")
        r = subprocess.run([BIN, "--notify", str(shown[0]), "--prefs", STORE], env=env, capture_output=True,
                           text=True, timeout=60)
        if r.returncode == 0 or "not pending" not in r.stderr:
            fail(f"a second --notify of the same reminder: exit {r.returncode}, {r.stderr!r}")

        # 3. The next start stops exactly the timers not yet fired; its quit hands a fresh set over.
        start, end, err, calls = play(env, frames=5)
        stops = [c for c in calls if c[0] == "systemctl"]
        want = [["systemctl", "--user", "stop"] + [f"trubelix-reminder-{r}.timer" for r in sorted(fires) if r not in shown]]
        if stops != want:
            fail(f"systemctl calls\n  got  {stops}\n  want {want}")
        if calls.index(stops[0]) != 0:
            fail("the timers were not stopped before the new ones were handed over")
        second = check_timers(calls, start, end)
        if set(second) & set(fires):
            fail("reminder numbers were reused")

        # 4. Without a notification service the reminders stay in the store, with the reason once.
        daemon.terminate()
        daemon.wait()
        start, end, err, calls = play(env, frames=5)
        if [c[0] for c in calls] != ["systemctl"]:
            fail(f"without a notification service: {calls}")
        if err.count("kept in the store only") != 1 or "no notification service" not in err:
            fail(f"the reason is not logged once:\n{err}")
        if listing(env)[1] != 16:
            fail("reminders lost without a notification service")

        # 5. systemd-run failing (no user systemd): one try, the reason once, all still listed.
        daemon, obj = DBusTestCase.spawn_server_template("notification_daemon", {}, stdout=subprocess.DEVNULL)
        env["STANDIN_EXIT_systemd_run"] = "1"
        start, end, err, calls = play(env, frames=5)
        if [c[0] for c in calls] != ["systemd-run"]:
            fail(f"with systemd-run failing: {calls}")
        if err.count("kept in the store only") != 1 or "exit status 1" not in err:
            fail(f"the reason is not logged once:\n{err}")
        if listing(env)[1] != 16:
            fail("reminders lost without a user systemd")
    finally:
        daemon.terminate()
        daemon.wait()
        DBusTestCase.stop_dbus(DBusTestCase.session_bus_pid)
        shutil.rmtree(WORK, ignore_errors=True)
    print("ok: reminders handed to systemd timers and shown through the notification service")


main()
