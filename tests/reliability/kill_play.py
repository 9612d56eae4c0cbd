#!/usr/bin/env python3
"""Kills the game with SIGKILL while it plays, then starts it again on the same data folder.

Every trial plays the scripts in PLAY headless in a fresh data folder, kills the
game at a moment drawn from a seeded random generator, and then checks:

- the preference store (prefs.json) and the bag (inventory.dat) on disk are each
  exactly a file the game wrote: the one its log names as the last finished write,
  or the one it was writing when it died (renamed into place, but killed before the
  log line) - never an older one, never a mix. The game logs every finished write
  with a digest of the bytes ("prefs: wrote prefs.json (N bytes, fnv1a64:...)",
  "背包数据保存成功 (inventory.dat, N 字节, fnv1a64:...)"); a reference run without a
  kill gives the whole sequence, so the write in flight is known too. The backups
  (*.bak) must each be an earlier complete write;
- the game starts again on that folder (exit 0), loads both files themselves (no
  backup, no damaged-file warning), shows in its log the bag that the file holds,
  and clears away the temporary files the killed writer left.

Kill moments are reproducible against a slower or faster machine: a moment is
taken on the reference run's timeline as "so long after log line i", and the
trial waits for line i of its own run before it counts the delay. Half of the
moments are spread over the whole run; half fall just before a logged write
finishes, where the write is under way.

Usage: kill_play.py GAME SAVE_TOOL [--kills N] [--seed S] [--jobs J] [--script FILE...]
                    [--for SECONDS] [--progress]
Exit 0 when every trial held; prints one line per failed trial and the figures.
"""

import argparse
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = os.path.join(HERE, "..", "scripts")

# The scripts the trials play (each trial one of them, on a fresh data folder,
# chosen by its share of the playing time): by default the whole game.
PLAY = ["playthrough.jxs"]

FILES = ("prefs.json", "inventory.dat")
RECORD = {
    "prefs.json": re.compile(r"^\[info\] prefs: wrote prefs\.json \((\d+) bytes, (fnv1a64:[0-9a-f]{16})\)"),
    "inventory.dat": re.compile(r"^\[info\] 背包数据保存成功 \(inventory\.dat, (\d+) 字节, (fnv1a64:[0-9a-f]{16})\)"),
}
# Lines of a start that did not load a file as it was left.
BAD_START = ("unusable", "corrupt", "loaded the backup", "从备份加载", "加载背包数据失败", "is missing;",
             "[error]")


def digest(data):
    h = 14695981039346656037
    for b in data:
        h ^= b
        h = (h * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return "fnv1a64:%016x" % h


def file_digest(path):
    try:
        with open(path, "rb") as f:
            return digest(f.read())
    except FileNotFoundError:
        return None


def records(lines):
    """Per file, the digests of its finished writes in the order they were logged."""
    out = {f: [] for f in FILES}
    for line in lines:
        for f, rx in RECORD.items():
            m = rx.match(line)
            if m:
                out[f].append(m.group(2))
    return out


def game_args(game, data, script):
    # The script's screenshots go into the data folder, which the trial removes.
    return [game, "--headless", "--data-dir", data, "--seed", "1", "--script", script, "--screenshot-dir", data]


def run_timed(args, env):
    """Runs to the end; the stderr lines with the time each arrived (seconds from the start)."""
    start = time.monotonic()
    p = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    lines, times = [], []
    for raw in p.stderr:
        times.append(time.monotonic() - start)
        lines.append(raw.decode("utf-8", "replace").rstrip("\n"))
    p.wait()
    return p.returncode, lines, times, time.monotonic() - start


class Reference:
    """One uninterrupted run of a script: its log, line times and write records."""

    def __init__(self, game, script, env):
        data = tempfile.mkdtemp(prefix="jx-kill-ref-")
        try:
            self.rc, self.lines, self.times, self.duration = run_timed(game_args(game, data, script), env)
            self.records = records(self.lines)
            self.final = {f: file_digest(os.path.join(data, f)) for f in FILES}
        finally:
            shutil.rmtree(data, ignore_errors=True)
        self.script = script
        # Where each finished write's log line is.
        self.write_lines = [i for i, l in enumerate(self.lines) if any(rx.match(l) for rx in RECORD.values())]

    def check(self):
        if self.rc != 0:
            return "%s fails on its own (exit %d)" % (self.script, self.rc)
        for f in FILES:
            last = self.records[f][-1] if self.records[f] else None
            if last != self.final[f]:
                return "%s: the last logged write of %s (%s) is not the file left (%s)" % (
                    self.script, f, last, self.final[f])
        return None

    def moment(self, rng):
        """(line index to wait for, seconds after it, what kind of moment)."""
        if self.write_lines and rng.random() < 0.5:
            i = rng.choice(self.write_lines)
            gap = self.times[i] - self.times[i - 1] if i > 0 else self.times[i]
            # Just before the write's line: the temporary file, the fsync, the renames.
            return max(i - 1, -1), rng.uniform(0, gap), "write"
        t = rng.uniform(0, self.duration)
        i = -1
        while i + 1 < len(self.times) and self.times[i + 1] <= t:
            i += 1
        return i, t - (self.times[i] if i >= 0 else 0.0), "any"


def trial(n, game, save_tool, ref, rng_seed, env):
    rng = random.Random(rng_seed)
    line, delay, kind = ref.moment(rng)
    data = tempfile.mkdtemp(prefix="jx-kill-")
    result = {"n": n, "script": os.path.basename(ref.script), "kind": kind, "fail": None,
              "in_flight": False, "temps": 0, "ended": False}
    try:
        p = subprocess.Popen(game_args(game, data, ref.script), stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, env=env)
        lines = []
        reached = threading.Event()
        if line < 0:
            reached.set()

        def reader():
            for raw in p.stderr:
                lines.append(raw.decode("utf-8", "replace").rstrip("\n"))
                if len(lines) > line:
                    reached.set()
            reached.set()

        t = threading.Thread(target=reader)
        t.start()
        reached.wait()
        time.sleep(delay)
        if p.poll() is None:
            p.send_signal(signal.SIGKILL)
        else:
            result["ended"] = True
        p.wait()
        t.join()

        got = records(lines)
        left = {f: file_digest(os.path.join(data, f)) for f in FILES}
        for f in FILES:
            seq, full = got[f], ref.records[f]
            if seq != full[:len(seq)]:
                result["fail"] = "%s: the killed run's writes of %s differ from the reference run's" % (
                    result["script"], f)
                return result
            allowed = [seq[-1] if seq else None]
            if len(seq) < len(full):
                allowed.append(full[len(seq)])  # renamed into place, killed before its log line
            if left[f] not in allowed:
                older = left[f] in full[:max(len(seq) - 1, 0)]
                result["fail"] = "%s: %s on disk is %s, not the last finished write %s%s" % (
                    result["script"], f, left[f], allowed[0],
                    " (an older write)" if older else " (no write of this run)")
                return result
            if left[f] != allowed[0]:
                result["in_flight"] = True
            bak = file_digest(os.path.join(data, f + ".bak"))
            if bak is not None and bak not in full:
                result["fail"] = "%s: %s.bak is %s, no write of this run" % (result["script"], f, bak)
                return result
        result["temps"] = sum(1 for name in os.listdir(data) if ".tmp." in name)

        # The bag as the file holds it, to compare with what the next start shows.
        bag = None
        if left["inventory.dat"] is not None:
            out = subprocess.run([save_tool, "dump", os.path.join(data, "inventory.dat")],
                                 capture_output=True, text=True)
            if out.returncode != 0:
                result["fail"] = "%s: inventory.dat does not decode: %s" % (result["script"], out.stderr.strip())
                return result
            bag = ["%s%d" % (e["name"], e["count"]) for e in json.loads(out.stdout)]

        again = subprocess.run([game, "--headless", "--data-dir", data, "--seed", "1", "--scene",
                                "WorkshopScene", "--frames", "30"], capture_output=True, env=env, timeout=120)
        log = again.stderr.decode("utf-8", "replace").splitlines()
        if again.returncode != 0:
            result["fail"] = "%s: the start after the kill exited %d: %s" % (
                result["script"], again.returncode, " | ".join(log[-3:]))
            return result
        bad = [l for l in log if any(b in l for b in BAD_START)]
        if bad:
            result["fail"] = "%s: the start after the kill: %s" % (result["script"], bad[0])
            return result
        if bag is not None:
            try:
                at = log.index("[info] 背包数据加载成功")
            except ValueError:
                result["fail"] = "%s: the start after the kill did not load the bag" % result["script"]
                return result
            shown = [l[len("[info] "):] for l in log[at + 1:at + 1 + len(bag)]]
            if shown != bag:
                result["fail"] = "%s: the start shows the bag %s, the file holds %s" % (result["script"], shown, bag)
                return result
        stale = [name for name in os.listdir(data) if ".tmp." in name]
        if stale:
            result["fail"] = "%s: temporary files stay after the start: %s" % (result["script"], stale)
        return result
    finally:
        shutil.rmtree(data, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("game")
    ap.add_argument("save_tool")
    ap.add_argument("--kills", type=int, default=40)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--script", nargs="*", help="scripts to play instead of the default list")
    ap.add_argument("--for", dest="budget", type=float, default=0,
                    help="start no new trial after this many seconds (0: no limit)")
    ap.add_argument("--progress", action="store_true", help="a line per finished trial")
    a = ap.parse_args()
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    scripts = a.script or [os.path.join(SCRIPTS, s) for s in PLAY]

    started = time.monotonic()
    refs = [Reference(a.game, s, env) for s in scripts]
    for r in refs:
        why = r.check()
        if why:
            print("FAIL reference run: " + why)
            return 1
    total = sum(r.duration for r in refs)
    writes = sum(len(r.write_lines) for r in refs)
    print("reference: %d script(s), %.1f s, %d logged writes" % (len(refs), total, writes))

    # Each trial's script is chosen by its share of the playing time; every trial
    # draws from its own generator, so trial k is the same whatever ran before it.
    master = random.Random(a.seed)
    plan = []
    for n in range(a.kills):
        x = master.uniform(0, total)
        for r in refs:
            if x < r.duration or r is refs[-1]:
                break
            x -= r.duration
        plan.append((n, r, master.getrandbits(64)))

    def one(p):
        if a.budget and time.monotonic() - started > a.budget:
            return None
        try:
            r = trial(p[0], a.game, a.save_tool, p[1], p[2], env)
        except Exception as e:  # a harness fault is a failed trial, with its reason
            r = {"n": p[0], "script": os.path.basename(p[1].script), "kind": "?", "fail": repr(e),
                 "in_flight": False, "temps": 0, "ended": False}
        if a.progress:
            print("trial %d: %s kill, %s" % (r["n"], r["kind"], r["fail"] or "held"), flush=True)
        return r

    with ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        results = [r for r in pool.map(one, plan) if r is not None]

    failed = [r for r in results if r["fail"]]
    for r in failed:
        print("FAIL trial %d (seed %d, %s kill): %s" % (r["n"], a.seed, r["kind"], r["fail"]))
    killed = sum(1 for r in results if not r["ended"])
    print("%d trials in %.0f s: %d killed while running (%d near a write), %d ended before the kill; "
          "%d left the write in flight renamed but unlogged, %d left temporary files; %d failed" % (
              len(results), time.monotonic() - started, killed,
              sum(1 for r in results if r["kind"] == "write" and not r["ended"]),
              len(results) - killed, sum(1 for r in results if r["in_flight"]),
              sum(1 for r in results if r["temps"]), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
