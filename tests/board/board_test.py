#!/usr/bin/env python3
"""The board's server tested whole: the real torvak-board on 127.0.0.1, over a
real SQLite file or a real PostgreSQL database, sent real replays.

  board_test.py SUITE --server BOARD --sim SIM --record RECORD_GAME --data DIR
                --fixtures DIR --work DIR [--database URL] [--games N]

SUITE is api, faults, abuse, load or bench (which prints figures and fails
on none). The games are recorded by the game's own recorder under the
headless kit (record_game), each with a key script drawn from its seed, and
kept in WORK/games between runs; a run's servers' logs and SQLite file are in
WORK/SUITE-*, removed once it passes. Every wait is bounded; nothing here
asserts on time.
"""

import argparse
import base64
import concurrent.futures
import http.client
import json
import os
import random
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
from datetime import datetime, timezone
from pathlib import Path

DAY_FRAMES = 1530  # one turn of the sky, a day of the battle
FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print(f"FAIL: {what}", flush=True)
    return condition


def new_key():
    return base64.urlsafe_b64encode(os.urandom(32)).rstrip(b"=").decode()


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Answer:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers
        self.body = body

    def json(self):
        return json.loads(self.body)


def request(port, method, path, body=None, headers=None, source="127.0.0.1", timeout=30):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout,
                                            source_address=(source, 0))
    try:
        if isinstance(body, (dict, list)):
            body = json.dumps(body)
        if isinstance(body, str):
            body = body.encode()
        connection.request(method, path, body=body, headers=headers or {})
        response = connection.getresponse()
        return Answer(response.status, dict(response.getheaders()), response.read())
    finally:
        connection.close()


def send_game(port, key, name, replay, source="127.0.0.1", forwarded=None):
    headers = {"Content-Type": "application/json"}
    if forwarded:
        headers["X-Real-IP"] = forwarded
    if key is not None:
        headers["Authorization"] = "Bearer " + key
    return request(port, "POST", "/api/v1/runs", {"name": name, "replay": replay}, headers,
                   source)


class Server:
    """One torvak-board process; its standard error goes to a log file."""

    def __init__(self, args, options, extra=(), name="board"):
        self.args = args
        self.port = free_port()
        self.log_path = Path(args.work) / f"{name}-{self.port}.log"
        listen = [] if "--listen" in extra else ["--listen", f"127.0.0.1:{self.port}"]
        data = [] if "--data" in extra else ["--data", args.data]
        command = [args.server, *listen, "--database", options.database, *data, *extra]
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen(command, stderr=self.log, stdout=subprocess.DEVNULL)
        if "--listen" in extra:
            return
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError(f"torvak-board exited: {self.log_path.read_text()}")
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                    return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("torvak-board did not start listening")

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=120)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
        return self.process.returncode

    def kill(self):
        self.process.kill()
        self.process.wait()
        self.log.close()


def counts(args, database):
    out = subprocess.run([args.server, "counts", "--database", database], check=True,
                         capture_output=True, text=True).stdout
    return json.loads(out)


def operator(args, database, *command):
    return subprocess.run([args.server, *command, "--database", database],
                          capture_output=True, text=True)


def key_script(seed):
    """Bursts of attack keys early in the game; then none, so the giant falls."""
    rng = random.Random(seed)
    lines, frame = [], 1
    end = rng.randint(200, 1500)
    while frame < end:
        length = rng.randint(10, 120)
        keys = "".join(rng.sample("ZXCV", rng.randint(1, 2)))
        lines.append(f"{frame}-{frame + length - 1} {keys}")
        frame += length + rng.randint(0, 60)
    return "\n".join(lines) + "\n"


def record_games(args, seeds):
    """The replay of each seed's game, recorded once and kept in WORK/games."""
    folder = Path(args.games_dir)
    folder.mkdir(parents=True, exist_ok=True)

    def one(seed):
        path = folder / f"{seed}.torvak-replay"
        if not path.exists():
            keys = folder / f"{seed}.keys"
            keys.write_text(key_script(seed))
            partial = folder / f"{seed}.partial"
            subprocess.run([args.record, args.data, str(seed), str(keys), str(partial)],
                           check=True, stdout=subprocess.DEVNULL)
            partial.rename(path)
        return path.read_text()

    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        return list(pool.map(one, seeds))


def runner_figures(args, replay_text):
    """frames and kills as the runner finds them, playing the replay itself."""
    with tempfile.NamedTemporaryFile("w", suffix=".torvak-replay", delete=False) as file:
        file.write(replay_text)
    try:
        out = subprocess.run([args.sim, "--data", args.data, "--replay", file.name],
                             capture_output=True, text=True)
    finally:
        os.unlink(file.name)
    found = re.search(r"over (\d+) frames, (\d+) epitaph frames, (\d+) kills", out.stderr)
    if out.returncode != 0 or not found:
        raise RuntimeError(f"the runner refused a recorded game: {out.stderr}")
    frames, kills = int(found.group(1)), int(found.group(3))
    return {"frames": frames, "days": frames // DAY_FRAMES, "kills": kills}


def changed_key_replay(args, replay):
    """The replay with the keys of one rule changed, the first such change the
    runner finds different, and the frame the runner names."""
    for rule in re.finditer(r"^(\d+)-(\d+) ([ZXCV,]+)$", replay, re.M):
        other = "C" if "C" not in rule.group(3) else "V"
        changed = replay.replace(rule.group(0), f"{rule.group(1)}-{rule.group(2)} {other}", 1)
        with tempfile.NamedTemporaryFile("w", suffix=".torvak-replay", delete=False) as file:
            file.write(changed)
        out = subprocess.run([args.sim, "--data", args.data, "--replay", file.name],
                             capture_output=True, text=True)
        os.unlink(file.name)
        found = re.search(r"\bframe (\d+)", out.stderr)
        if out.returncode != 0 and found:
            return changed, found.group(1)
    raise RuntimeError("no change of keys made a difference to the runner")


def expect_continue(port, replay):
    """Sends a game's headers with Expect: 100-continue, the body only once
    told to go on; the two statuses answered, and the run."""
    body = json.dumps({"name": "Patient", "replay": replay}).encode()
    with socket.create_connection(("127.0.0.1", port), timeout=30) as sock:
        sock.sendall(b"POST /api/v1/runs HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                     b"Authorization: Bearer " + new_key().encode() + b"\r\n"
                     b"Content-Length: " + str(len(body)).encode() + b"\r\n\r\n")
        first = sock.recv(4096)
        sock.sendall(body)
        second = b""
        while b"\r\n\r\n" not in second:
            data = sock.recv(4096)
            if not data:
                break
            second += data
    statuses = [re.match(rb"HTTP/1\.1 (\d+)", answer) for answer in (first, second)]
    run = re.search(rb'"run":"(\d+)"', second)
    return (tuple(int(found.group(1)) if found else 0 for found in statuses),
            run.group(1).decode() if run else "")


def long_headers(port):
    """Sends 20 KiB of headers; the status answered."""
    with socket.create_connection(("127.0.0.1", port), timeout=30) as sock:
        try:
            sock.sendall(b"GET /api/v1/health HTTP/1.1\r\nHost: x\r\nX-Long: " + b"y" * 20480 +
                         b"\r\n\r\n")
        except OSError:
            pass
        answer = sock.recv(4096)
    found = re.match(rb"HTTP/1\.1 (\d+)", answer)
    return int(found.group(1)) if found else 0


def over_cap_by_length(port):
    """Announces a body of 1 MiB and a byte, sends none of it; the status."""
    with socket.create_connection(("127.0.0.1", port), timeout=30) as sock:
        sock.sendall(b"POST /api/v1/runs HTTP/1.1\r\nHost: x\r\nContent-Length: 1048577\r\n"
                     b"Authorization: Bearer " + new_key().encode() + b"\r\n\r\n")
        answer = sock.recv(4096)
    found = re.match(rb"HTTP/1\.1 (\d+)", answer)
    return int(found.group(1)) if found else 0


def wait_for_runs(port, runs, timeout=600):
    """Each run's final answer, once none is queued or verifying."""
    finals = {}
    deadline = time.monotonic() + timeout
    pending = list(runs)
    while pending and time.monotonic() < deadline:
        still = []
        for run in pending:
            answer = request(port, "GET", f"/api/v1/runs/{run}")
            body = answer.json() if answer.status == 200 else {}
            if body.get("status") in ("accepted", "rejected"):
                finals[run] = body
            else:
                still.append(run)
        pending = still
        if pending:
            time.sleep(0.2)
    check(not pending, f"runs still waiting after {timeout} s: {pending[:10]}")
    return finals


def wait_counts(args, database, condition, timeout=600):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        now = counts(args, database)
        if condition(now):
            return now
        time.sleep(0.3)
    return counts(args, database)


def today():
    return datetime.now(timezone.utc).strftime("%Y-%m-%d")


def replay_with_seed(args, seed):
    return record_games(args, [seed])[0]


# ---------------------------------------------------------------- the API


def suite_api(args, options):
    fixtures = Path(args.fixtures)
    # The games recorded by the real window: those that reached their
    # epitaph are taken, the one closed in battle is refused.
    recorded = [path.read_text() for path in sorted((fixtures / "recorded").glob("*.torvak-replay"))]
    finished = [text for text in recorded if re.search(r"^(ended by key|closed at epitaph)", text, re.M)]
    held_keys = next(text for text in recorded if re.search(r"^closed after frame", text, re.M))
    check(len(finished) >= 1, "recorded games that reached their epitaph")
    games = record_games(args, range(1000, 1006))
    origin = "https://page.example"
    # Boards answered fresh each time: the operator's commands, another
    # process, change them between two reads.
    server = Server(args, options, ["--verifiers", "2", "--submissions-per-minute", "100000",
                                    "--allow-origin", origin, "--board-cache-ms", "0"])
    port = server.port
    try:
        health = request(port, "GET", "/api/v1/health")
        body = health.json()
        check(health.status == 200 and body["ok"] is True and body["rules"] == 1
              and isinstance(body["version"], str), f"health: {health.status} {body}")
        check("Access-Control-Allow-Origin" not in health.headers, "CORS without an Origin")

        daily = request(port, "GET", "/api/v1/daily").json()
        check(daily["date"] == today() and isinstance(daily["seed"], int), f"daily: {daily}")
        check(request(port, "GET", "/api/v1/daily").json() == daily, "the daily seed changed")

        # Real games accepted with the runner's own figures; a name with
        # markup and quotes comes back as sent.
        alice, bob = new_key(), new_key()
        markup = "<b>\"Q\" & 'x'</b>"
        daily_game = replay_with_seed(args, daily["seed"])
        sent = [(alice, markup, finished[0]), (alice, markup, games[0]), (alice, markup, games[1]),
                (bob, "Bob", games[2]), (bob, "   Bob   ", games[3]),
                (bob, "b" * 24, daily_game)]
        runs = []
        for key, name, replay in sent:
            answer = send_game(port, key, name, replay)
            check(answer.status == 202 and answer.json()["status"] == "queued",
                  f"a real game: {answer.status} {answer.body!r}")
            runs.append(answer.json()["run"])
        finals = wait_for_runs(port, runs)
        for (key, name, replay), run in zip(sent, runs):
            final = finals.get(run, {})
            expected = runner_figures(args, replay)
            got = {field: final.get(field) for field in ("frames", "days", "kills")}
            check(final.get("status") == "accepted" and got == expected,
                  f"run {run}: {final} against the runner's {expected}")
            check(re.fullmatch(r"[0-9a-f]{6}", final.get("tag", "")), f"tag of run {run}")
            check(final.get("seed") == int(re.search(r"^seed (\d+)$", replay, re.M).group(1)),
                  f"seed of run {run}")
            check(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", final.get("submitted", "")),
                  f"submitted of run {run}")
            replay_answer = request(port, "GET", f"/api/v1/runs/{run}/replay")
            check(replay_answer.status == 200 and replay_answer.body.decode() == replay
                  and replay_answer.headers["Content-Type"].startswith("text/plain"),
                  f"the replay of run {run} as sent")
        check(finals[runs[0]]["name"] == markup, "a name with markup comes back as sent")
        check(finals[runs[0]]["tag"] != finals[runs[3]]["tag"], "two keys, two tags")
        # The name last sent with a key is the player's name, trimmed.
        check(all(finals[run]["name"] == "b" * 24 for run in runs[3:]),
              f"the last name sent: {[finals[run]['name'] for run in runs[3:]]}")
        check(finals[runs[5]]["daily"] == today() and finals[runs[0]]["daily"] is None,
              f"daily: {finals[runs[5]]['daily']}, {finals[runs[0]]['daily']}")

        # The board: each player's best run, ranked by days, kills, then the
        # earlier sent; limit and offset.
        def best(indices):
            return max(indices, key=lambda i: (finals[runs[i]]["days"], finals[runs[i]]["kills"],
                                               -i))
        expected_order = sorted([best([0, 1, 2]), best([3, 4, 5])],
                                key=lambda i: (-finals[runs[i]]["days"],
                                               -finals[runs[i]]["kills"], i))
        board = request(port, "GET", "/api/v1/boards/all").json()
        check(board["board"] == "all" and board["seed"] is None, f"board: {board}")
        check([entry["run"] for entry in board["entries"]] == [runs[i] for i in expected_order],
              f"board order: {board['entries']}")
        check([entry["rank"] for entry in board["entries"]] == [1, 2], "ranks")
        first = board["entries"][0]
        check(set(first) == {"rank", "run", "name", "tag", "frames", "days", "kills",
                             "submitted"}, f"entry fields: {first}")
        page = request(port, "GET", "/api/v1/boards/all?limit=1&offset=1").json()
        check([(e["rank"], e["run"]) for e in page["entries"]]
              == [(2, runs[expected_order[1]])], f"limit and offset: {page}")
        day_board = request(port, "GET", "/api/v1/boards/daily/today").json()
        check(day_board["board"] == f"daily/{today()}" and day_board["seed"] == daily["seed"]
              and [e["run"] for e in day_board["entries"]] == [runs[5]],
              f"today's board: {day_board}")
        check(request(port, "GET", f"/api/v1/boards/daily/{today()}").json() == day_board,
              "the day's board by its date")
        old = request(port, "GET", "/api/v1/boards/daily/2020-01-01").json()
        check(old["entries"] == [] and old["seed"] is None, f"a day without a seed: {old}")

        # The other recorded games, each accepted with the runner's figures.
        carol = new_key()
        others = [send_game(port, carol, "Carol", text).json()["run"] for text in finished[1:]]
        for run, text in zip(others, finished[1:]):
            final = wait_for_runs(port, [run])[run]
            check(final["status"] == "accepted" and
                  {f: final[f] for f in ("frames", "days", "kills")} == runner_figures(args, text),
                  f"a recorded game: {final}")

        # A client that asks leave to send its body is given it before sending.
        statuses, patient = expect_continue(port, games[4])
        check(statuses == (100, 202), f"Expect: 100-continue: {statuses}")
        check(wait_for_runs(port, [patient])[patient]["status"] == "accepted",
              "a game sent after 100 Continue")

        # A duplicate, by anyone, answers the earlier run.
        again = send_game(port, new_key(), "Copycat", games[0])
        check(again.status == 200 and again.json() == {"run": runs[1], "status": "accepted"},
              f"duplicate: {again.status} {again.body!r}")

        # One key changed: rejected, naming the frame. A forged outcome line
        # changes nothing the board shows.
        changed, changed_frame = changed_key_replay(args, games[4])
        forged = re.sub(r"kills \d+", "kills 99999", games[5])
        changed_run = send_game(port, new_key(), "Changed", changed).json()["run"]
        forged_run = send_game(port, new_key(), "Forged", forged).json()["run"]
        later = wait_for_runs(port, [changed_run, forged_run])
        check(later[changed_run]["status"] == "rejected"
              and re.search(rf"\bframe {changed_frame}\b", later[changed_run].get("reason", "")),
              f"one key changed: {later[changed_run]}")
        forged_final = later[forged_run]
        check(forged_final["status"] == "rejected"
              or forged_final["kills"] == runner_figures(args, games[5])["kills"],
              f"forged outcome: {forged_final}")
        check(request(port, "GET", f"/api/v1/runs/{changed_run}/replay").status == 404,
              "a rejected run's replay")
        board = request(port, "GET", "/api/v1/boards/all?limit=100").json()
        check(all(entry["kills"] != 99999 for entry in board["entries"]), "forged kills shown")

        # Refusals: each its status and a sentence, the database unchanged.
        before = counts(args, options.database)
        good = {"Authorization": "Bearer " + new_key()}
        version_two = games[4].replace("torvak-replay 1", "torvak-replay 2", 1)
        cap = "torvak-replay 1\nseed 5\n1-2160001 Z\ncheck 2160001 0000000000000000\n" \
              "ended by key\noutcome frames 2160001 epitaph 316 kills 0 exit 0\n"
        two_billion = cap.replace("2160001", "2000000000")
        refusals = [
            ("another version", good, {"name": "A", "replay": version_two}, 422),
            ("no epitaph", good, {"name": "A", "replay": held_keys}, 422),
            ("over the frame cap", good, {"name": "A", "replay": cap}, 422),
            ("two billion frames", good, {"name": "A", "replay": two_billion}, 422),
            ("not a replay", good, {"name": "A", "replay": "hello"}, 422),
            ("malformed JSON", good, '{"name": "A", "replay": ', 400),
            ("JSON not an object", good, "[1, 2]", 400),
            ("no replay", good, {"name": "A"}, 400),
            ("replay not text", good, {"name": "A", "replay": 5}, 400),
            ("control character", good, {"name": "a\u0007b", "replay": games[4]}, 400),
            ("line break", good, {"name": "a\nb", "replay": games[4]}, 400),
            ("25 characters", good, {"name": "é" * 25, "replay": games[4]}, 400),
            ("empty once trimmed", good, {"name": "   ", "replay": games[4]}, 400),
            ("Unicode spaces only", good, {"name": "\u3000\u00a0\u2003", "replay": games[4]},
             400),
            ("a mark that reorders text", good, {"name": "a\u202eb", "replay": games[4]}, 400),
            ("invalid UTF-8", good,
             b'{"name": "\xff\xfeA", "replay": ' + json.dumps(games[4]).encode() + b"}", 400),
            ("no key", {}, {"name": "A", "replay": games[4]}, 401),
            ("short key", {"Authorization": "Bearer abc"}, {"name": "A", "replay": games[4]},
             401),
            ("not base64url", {"Authorization": "Bearer " + "+" * 43},
             {"name": "A", "replay": games[4]}, 401),
            ("44 characters", {"Authorization": "Bearer " + "A" * 44},
             {"name": "A", "replay": games[4]}, 401),
            ("past 32 bytes", {"Authorization": "Bearer " + "A" * 42 + "B"},
             {"name": "A", "replay": games[4]}, 401),
            ("another scheme", {"Authorization": "Basic " + new_key()},
             {"name": "A", "replay": games[4]}, 401),
        ]
        for what, headers, body, status in refusals:
            answer = request(port, "POST", "/api/v1/runs", body,
                             {"Content-Type": "application/json", **headers})
            sentence = answer.json().get("error") if answer.body.startswith(b"{") else None
            check(answer.status == status and isinstance(sentence, str) and len(sentence) > 5,
                  f"{what}: {answer.status} {answer.body[:200]!r}")
        check(over_cap_by_length(port) == 413, "a body over 1 MiB")
        check(long_headers(port) == 431, "headers over 16 KiB")
        check(chunked_over_cap(port) == 413, "a chunked body over 1 MiB")
        check(counts(args, options.database) == before,
              f"refusals changed the database: {before} {counts(args, options.database)}")

        for path, status in [("/api/v1/runs/999999", 404), ("/api/v1/runs/abc", 404),
                             (f"/api/v1/runs/{changed_run}/replay", 404),
                             ("/api/v1/boards/all?limit=0", 400),
                             ("/api/v1/boards/all?limit=101", 400),
                             ("/api/v1/boards/all?offset=-1", 400),
                             ("/api/v1/boards/daily/2026-02-30", 404),
                             ("/api/v1/nothing", 404), ("/", 404)]:
            answer = request(port, "GET", path)
            check(answer.status == status and "error" in answer.json(),
                  f"GET {path}: {answer.status} {answer.body!r}")
        check(request(port, "DELETE", "/api/v1/runs").status == 405, "DELETE on runs")

        # CORS only for a named origin.
        named = request(port, "GET", "/api/v1/health", headers={"Origin": origin})
        stranger = request(port, "GET", "/api/v1/health",
                           headers={"Origin": "https://other.example"})
        check(named.headers.get("Access-Control-Allow-Origin") == origin
              and "Access-Control-Allow-Origin" not in stranger.headers, "CORS by origin")

        # The operator hides and shows runs and players, and lists a player's.
        alice_tag = finals[runs[0]]["tag"]
        listed = operator(args, options.database, "runs", alice_tag)
        check(listed.returncode == 0 and
              [json.loads(line)["run"] for line in listed.stdout.splitlines()] == runs[:3],
              f"runs of a player: {listed.stdout} {listed.stderr}")
        top = board["entries"][0]["run"]
        check(operator(args, options.database, "hide-run", top).returncode == 0, "hide-run")
        hidden_board = request(port, "GET", "/api/v1/boards/all").json()
        check(top not in [e["run"] for e in hidden_board["entries"]]
              and request(port, "GET", f"/api/v1/runs/{top}").status == 404, "a hidden run")
        operator(args, options.database, "show-run", top)
        check(request(port, "GET", "/api/v1/boards/all").json()["entries"][0]["run"] == top,
              "a run shown again")
        operator(args, options.database, "hide-player", alice_tag)
        check(all(e["tag"] != alice_tag
                  for e in request(port, "GET", "/api/v1/boards/all").json()["entries"]),
              "a hidden player")
        operator(args, options.database, "show-player", alice_tag)
        check(operator(args, options.database, "hide-run", "424242").returncode == 1,
              "hiding no run")

        # Every run verified again after a change of rules: none changes here.
        before = counts(args, options.database)
        again = operator(args, options.database, "reverify", "--data", args.data)
        check(again.returncode == 0 and "0 changed" in again.stdout
              and f"of {before['runs']} runs" in again.stderr, f"reverify: {again.stdout}")
    finally:
        check(server.stop() == 0, "SIGTERM: exit status 0")

    # A bad option, or a database that cannot be opened: status 2, one line.
    for extra in (["--queue", "zero"], ["--listen", "nowhere"],
                  ["--database", "sqlite:/nonexistent/folder/board.sqlite"],
                  ["--database", "mysql://x"]):
        out = subprocess.run([args.server, *extra], capture_output=True, text=True, timeout=30)
        check(out.returncode == 2 and len(out.stderr.strip().splitlines()) == 1,
              f"{extra}: {out.returncode} {out.stderr!r}")
    suite_site(args, options)


def chunked_over_cap(port):
    """Sends a chunked body past 1 MiB; the status answered, or 0."""
    with socket.create_connection(("127.0.0.1", port), timeout=30) as sock:
        sock.sendall(b"POST /api/v1/runs HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
                     b"Authorization: Bearer " + new_key().encode() + b"\r\n\r\n")
        chunk = b"x" * 65536
        try:
            for _ in range(20):
                sock.sendall(b"10000\r\n" + chunk + b"\r\n")
        except OSError:
            pass  # the server answered and closed while the rest was sent
        answer = b""
        try:
            while b"\r\n" not in answer:
                data = sock.recv(4096)
                if not data:
                    break
                answer += data
        except OSError:
            pass
    found = re.match(rb"HTTP/1\.1 (\d+)", answer)
    return int(found.group(1)) if found else 0


def suite_site(args, options):
    """The page at /: its files with their types, nothing outside its folder."""
    site = Path(args.work) / "site"
    site.mkdir()
    (site / "index.html").write_text("<title>page</title>")
    (site / "torvak.wasm").write_bytes(b"\0asm")
    (site / "torvak.js").write_text("1")
    (site / "site.webmanifest").write_text("{}")
    (site / "sub").mkdir()
    (site / "sub" / "index.html").write_text("sub")
    secret = Path(args.work) / "secret.txt"
    secret.write_text("secret")
    (site / "link.txt").symlink_to(secret)
    (site / ".hidden").write_text("hidden")
    server = Server(args, options, ["--verifiers", "0", "--site", str(site)], name="site")
    try:
        for path, status, type_ in [("/", 200, "text/html"), ("/index.html", 200, "text/html"),
                                    ("/torvak.wasm", 200, "application/wasm"),
                                    ("/torvak.js", 200, "text/javascript"),
                                    ("/site.webmanifest", 200, "application/manifest+json"),
                                    ("/sub/", 200, "text/html"), ("/sub", 200, "text/html"),
                                    ("/link.txt", 404, None), ("/.hidden", 404, None),
                                    ("/../secret.txt", 404, None),
                                    ("/%2e%2e/secret.txt", 404, None),
                                    ("/sub/%2E%2E/%2E%2E/secret.txt", 404, None),
                                    ("/missing.js", 404, None)]:
            answer = request(server.port, "GET", path)
            check(answer.status == status and (type_ is None or
                                               answer.headers["Content-Type"].startswith(type_))
                  and b"secret" not in answer.body, f"site {path}: {answer.status}")
        check(request(server.port, "GET", "/api/v1/health").status == 200, "the API beside a page")
    finally:
        server.stop()


# ---------------------------------------------------------------- faults


def suite_faults(args, options):
    games = record_games(args, range(2000, 2012))
    key = new_key()
    # kill -9 between the 202 and the verification: no verifier runs yet.
    front = Server(args, options, ["--verifiers", "0", "--submissions-per-minute", "100000"])
    runs = [send_game(front.port, key, "Kill", replay).json()["run"] for replay in games[:6]]
    front.kill()
    server = Server(args, options, ["--verifiers", "3", "--lease-seconds", "3",
                                    "--submissions-per-minute", "100000"])
    finals = wait_for_runs(server.port, runs)
    check(all(final["status"] == "accepted" for final in finals.values()),
          f"after kill -9 of the server: {finals}")
    server.stop()

    # kill -9 of a verifier-only process in mid-run; the next takes over once
    # the lease has run out.
    front = Server(args, options, ["--verifiers", "0", "--submissions-per-minute", "100000"])
    runs += [send_game(front.port, key, "Kill", replay).json()["run"] for replay in games[6:]]
    verifier = Server(args, options, ["--listen", "none", "--verifiers", "2", "--lease-seconds",
                                      "3"], name="verifier")
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        statuses = [request(front.port, "GET", f"/api/v1/runs/{run}").json()["status"]
                    for run in runs[6:]]
        if "verifying" in statuses:
            break
        time.sleep(0.02)
    check("verifying" in statuses, "a run being verified to kill")
    verifier.kill()
    second = Server(args, options, ["--listen", "none", "--verifiers", "2", "--lease-seconds",
                                    "3"], name="verifier")
    finals = wait_for_runs(front.port, runs)
    check(all(final["status"] == "accepted" for final in finals.values()),
          f"after kill -9 of a verifier: {finals}")
    check(second.stop() == 0, "a verifier stopped by SIGTERM")
    now = counts(args, options.database)
    check(now["runsVerifiedTwice"] == 0 and now["waiting"] == 0, f"verified once: {now}")
    front.stop()

    # A verifier that cannot run here (no game data) gives the run back to
    # the queue rather than refuse it; one that can then accepts it.
    empty = Path(args.work) / "no-data"
    empty.mkdir()
    extra = record_games(args, range(2100, 2104))
    broken = Server(args, options, ["--verifiers", "1", "--submissions-per-minute", "100000",
                                    "--data", str(empty)])
    given_back = send_game(broken.port, key, "Given back", extra[3]).json()["run"]
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and "handed back" not in broken.log_path.read_text():
        time.sleep(0.1)
    check("handed back" in broken.log_path.read_text(), "a server fault handed back")
    check(request(broken.port, "GET", f"/api/v1/runs/{given_back}").json()["status"]
          in ("queued", "verifying"), "a run the verifier could not play is not refused")
    broken.stop()
    mended = Server(args, options, ["--verifiers", "1"])
    check(wait_for_runs(mended.port, [given_back])[given_back]["status"] == "accepted",
          "the run given back, accepted once the verifier can run")
    mended.stop()

    # A full queue answers 503 with Retry-After, and stores nothing.
    full = Server(args, options, ["--verifiers", "0", "--queue", "2",
                                  "--submissions-per-minute", "100000"])
    answers = [send_game(full.port, key, "Full", replay) for replay in extra[:2]]
    before = counts(args, options.database)
    refused = send_game(full.port, key, "Full", extra[2])
    check([a.status for a in answers] == [202, 202] and refused.status == 503
          and int(refused.headers.get("Retry-After", "0")) > 0 and "error" in refused.json(),
          f"full queue: {[a.status for a in answers]} {refused.status} {refused.headers}")
    check(counts(args, options.database) == before, "a refused run stored")
    full.stop()
    drain = Server(args, options, ["--verifiers", "2"])
    wait_for_runs(drain.port, [a.json()["run"] for a in answers])
    drain.stop()
    if options.database.startswith("postgresql"):
        postgres_restart(args, options)


def postgres_restart(args, options):
    """PostgreSQL restarted while clients send games: errors or waits, never a
    run answered 202 and then lost."""
    games = record_games(args, range(2200, 2206))
    server = Server(args, options, ["--verifiers", "8", "--submissions-per-minute", "100000",
                                    "--lease-seconds", "5"])
    accepted, statuses, lock = [], [], threading.Lock()
    stop = threading.Event()

    def client(index):
        # The client's game again and again, a comment line making each copy
        # a distinct replay; a refused one is sent again.
        key, sent = new_key(), 0
        while not stop.is_set():
            replay = games[index] + f"# copy {sent}\n"
            try:
                answer = send_game(server.port, key, "Restart", replay)
            except OSError:
                answer = None
            with lock:
                statuses.append(answer.status if answer else 0)
                if answer and answer.status in (200, 202):
                    accepted.append(answer.json()["run"])
                    sent += 1
            time.sleep(0.1)

    threads = [threading.Thread(target=client, args=(i,)) for i in range(6)]
    for thread in threads:
        thread.start()
    time.sleep(1)
    subprocess.run(options.pg_restart, shell=True, check=True)
    time.sleep(2)
    stop.set()
    for thread in threads:
        thread.join()
    check(all(status in (0, 200, 202, 503) for status in statuses),
          f"answers while PostgreSQL restarted: {sorted(set(statuses))}")
    finals = wait_for_runs(server.port, sorted(set(accepted)))
    check(len(finals) == len(set(accepted)) and
          all(final["status"] == "accepted" for final in finals.values()),
          f"runs after the restart: {len(finals)} of {len(set(accepted))}")
    now = counts(args, options.database)
    check(now["runsVerifiedTwice"] == 0 and now["waiting"] == 0, f"after the restart: {now}")
    print(f"restart: {len(set(accepted))} games taken, {statuses.count(503)} answered 503, "
          f"{statuses.count(0)} connections refused, while PostgreSQL restarted", flush=True)
    server.stop()


# ---------------------------------------------------------------- abuse


def suite_abuse(args, options):
    games = record_games(args, range(3000, 3003))
    server = Server(args, options, ["--verifiers", "1", "--submissions-per-minute", "5",
                                    "--request-timeout", "3", "--client-address-header",
                                    "X-Real-IP",
                                    "--max-connections-per-address", "1000"])
    port = server.port
    try:
        # A slow client, a byte every two seconds, and 300 idle connections:
        # others are served meanwhile, and the slow one is cut off.
        slow = socket.create_connection(("127.0.0.1", port))
        slow.settimeout(60)
        idle = [socket.create_connection(("127.0.0.1", port)) for _ in range(300)]
        started = time.monotonic()
        served = 0
        for byte in b"GET /api/v1/health HTTP/1.1\r\n":
            try:
                slow.send(bytes([byte]))
            except OSError:
                break
            for source in ("127.0.0.1", "127.0.0.2"):
                served += request(port, "GET", "/api/v1/boards/all", source=source,
                                  timeout=10).status == 200
            time.sleep(2)
            if time.monotonic() - started > 12:
                break
        check(served >= 4, f"others served beside a slow client: {served}")
        try:
            cut = slow.recv(100) == b""
        except socket.timeout:
            cut = False
        except OSError:
            cut = True
        check(cut, "the slow client cut off")
        slow.close()
        # The idle connections were closed by the server once their time ran out.
        idle[0].settimeout(30)
        try:
            idle_closed = idle[0].recv(1) == b""
        except socket.timeout:
            idle_closed = False
        except OSError:
            idle_closed = True
        check(idle_closed, "an idle connection closed after the request timeout")
        for connection in idle:
            connection.close()

        # A flood from one address gets 429 and Retry-After; another address
        # is served.
        key = new_key()
        flood = [send_game(port, new_key(), "Flood", games[0]).status for _ in range(12)]
        check(flood.count(429) >= 6 and flood[0] != 429, f"flood: {flood}")
        answer = send_game(port, new_key(), "Flood", games[0])
        check(answer.status == 429 and int(answer.headers.get("Retry-After", "0")) > 0,
              f"429 with Retry-After: {answer.status} {answer.headers}")
        other = send_game(port, key, "Other", games[1], source="127.0.0.2")
        check(other.status in (200, 202), f"another address during a flood: {other.status}")
        # Behind a proxy on this machine, the address it names counts.
        proxied = [send_game(port, new_key(), "Proxied", games[0], source="127.0.0.4",
                             forwarded="10.0.0.1").status for _ in range(7)]
        check(429 in proxied, f"a flood through the proxy: {proxied}")
        other_client = send_game(port, new_key(), "Proxied", games[0], source="127.0.0.4",
                                 forwarded="10.0.0.2")
        check(other_client.status == 200, f"another client through the proxy: {other_client.status}")

        # And per key: the same key from a third address.
        third = [send_game(port, key, "Other", games[2], source="127.0.0.3").status
                 for _ in range(6)]
        check(429 in third, f"per key: {third}")
    finally:
        server.stop()

    # Connections capped per address: past the cap the others are closed, and
    # another address is still served.
    capped = Server(args, options, ["--verifiers", "0", "--max-connections-per-address", "20"])
    held = [socket.create_connection(("127.0.0.1", capped.port)) for _ in range(40)]
    time.sleep(0.5)
    closed = 0
    for connection in held:
        connection.settimeout(0.2)
        try:
            closed += connection.recv(1) == b""
        except (socket.timeout, ConnectionResetError):
            closed += 0
    check(closed >= 20 - 1, f"connections past the cap closed: {closed} of 40")
    check(request(capped.port, "GET", "/api/v1/health", source="127.0.0.2").status == 200,
          "another address beside the capped one")
    for connection in held:
        connection.close()
    capped.stop()


# ---------------------------------------------------------------- load


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * fraction))] if ordered else 0


def suite_load(args, options):
    count = args.games
    games = record_games(args, range(10000, 10000 + count))
    verifier_processes = 2 if options.database.startswith("postgresql") else 0
    server = Server(args, options, ["--verifiers", "0" if verifier_processes else "8",
                                    "--submissions-per-minute", "1000000", "--queue", "100000"])
    verifiers = [Server(args, options, ["--listen", "none", "--verifiers", "6"], name="verifier")
                 for _ in range(verifier_processes)]
    clients = 50
    keys = [new_key() for _ in range(clients)]
    latencies, statuses, runs_by_key, lock = [], [], {}, threading.Lock()
    done = threading.Event()

    def sender(index):
        for replay in games[index::clients]:
            start = time.monotonic()
            answer = send_game(server.port, keys[index], f"Load {index}", replay)
            with lock:
                latencies.append(time.monotonic() - start)
                statuses.append(answer.status)
                if answer.status == 202:
                    runs_by_key.setdefault(index, []).append((answer.json()["run"], replay))

    read_statuses = []

    def reader():
        while not done.is_set():
            read_statuses.append(request(server.port, "GET", "/api/v1/boards/all?limit=100")
                                 .status)

    started = time.monotonic()
    readers = [threading.Thread(target=reader) for _ in range(4)]
    for thread in readers:
        thread.start()
    threads = [threading.Thread(target=sender, args=(i,)) for i in range(clients)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    sent_seconds = time.monotonic() - started
    all_runs = [run for pairs in runs_by_key.values() for run, _ in pairs]
    finals = wait_for_runs(server.port, all_runs, timeout=1200)
    verified_seconds = time.monotonic() - started
    done.set()
    for thread in readers:
        thread.join()
    check(statuses.count(202) == count and all(s < 500 for s in statuses + read_statuses),
          f"load answers: {sorted(set(statuses))}, reads {sorted(set(read_statuses))}")
    now = counts(args, options.database)
    check(now["runsVerifiedTwice"] == 0, f"a run verified twice: {now}")

    # The board equals what the runner finds: each player's best game.
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        figures = dict(zip(all_runs, pool.map(lambda pair: runner_figures(args, pair[1]),
                                              [p for ps in runs_by_key.values() for p in ps])))
    check(all(finals[run]["status"] == "accepted" and
              {f: finals[run][f] for f in ("frames", "days", "kills")} == figures[run]
              for run in all_runs), "every load run accepted with the runner's figures")
    expected = []
    for index, pairs in runs_by_key.items():
        best = min(pairs, key=lambda pair: (-figures[pair[0]]["days"], -figures[pair[0]]["kills"],
                                            finals[pair[0]]["submitted"], int(pair[0])))
        expected.append(best[0])
    expected.sort(key=lambda run: (-figures[run]["days"], -figures[run]["kills"],
                                   finals[run]["submitted"], int(run)))
    board = []
    for offset in range(0, len(expected), 100):
        board += request(server.port, "GET",
                         f"/api/v1/boards/all?limit=100&offset={offset}").json()["entries"]
    board_runs = [entry["run"] for entry in board]
    # Runs sent within the same second rank by their order of arrival.
    check(sorted(board_runs) == sorted(expected) and
          [(figures[r]["days"], figures[r]["kills"]) for r in board_runs] ==
          [(figures[r]["days"], figures[r]["kills"]) for r in expected],
          "the board is each player's best game, as the runner finds them")
    print(f"load: {count} games from {clients} clients over {verifier_processes or 'one'} "
          f"verifier process(es): sent in {sent_seconds:.1f} s "
          f"({count / sent_seconds:.0f}/s), all verified in {verified_seconds:.1f} s "
          f"({count / verified_seconds:.1f}/s); submission latency p50 "
          f"{percentile(latencies, 0.5) * 1000:.1f} ms, p99 {percentile(latencies, 0.99) * 1000:.1f}"
          f" ms; {len(read_statuses)} board reads beside", flush=True)
    for verifier in verifiers:
        verifier.stop()
    server.stop()


# ---------------------------------------------------------------- benchmark


def wrk(url, seconds, script=None, connections=64):
    """wrk's requests a second, its p50 and p99 latency in ms, and its non-2xx count."""
    command = ["wrk", "-t4", f"-c{connections}", f"-d{seconds}s", "--latency", url]
    if script:
        command[1:1] = ["-s", script]
    out = subprocess.run(command, capture_output=True, text=True, check=True).stdout

    def ms(label):
        found = re.search(rf"^\s+{label}%\s+([\d.]+)(us|ms|s)\s*$", out, re.M)
        value, unit = float(found.group(1)), found.group(2)
        return value / 1000 if unit == "us" else value * 1000 if unit == "s" else value
    rate = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    bad = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    return rate, ms("50"), ms("99"), int(bad.group(1)) if bad else 0


SUBMIT_SCRIPT = """
local counter = 0
local replay = [==[REPLAY]==]
local letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
function setup(thread)
  thread:set("tid", tostring(math.random(1, 1000000000)))
end
function init(args)
  math.randomseed(tonumber(tid))
end
request = function()
  counter = counter + 1
  local key = {}
  for i = 1, 42 do
    local at = math.random(1, 64)
    key[i] = letters:sub(at, at)
  end
  local body = '{"name": "Bench", "replay": "' .. replay .. '# ' .. tid .. ' ' .. counter .. [[\\n"}]]
  return wrk.format("POST", "/api/v1/runs", {["Authorization"] = "Bearer " .. table.concat(key) .. "A",
    ["Content-Type"] = "application/json"}, body)
end
"""


def suite_bench(args, options):
    postgres = options.database.startswith("postgresql")
    games = record_games(args, range(10000, 10100 + (144 if postgres else 0)))
    rows = []
    # A board of 100 players' best runs, read whole.
    server = Server(args, options, ["--verifiers", "12", "--submissions-per-minute", "1000000",
                                    "--queue", "10000000"])
    runs = [send_game(server.port, new_key(), f"Player {i}", game).json()["run"]
            for i, game in enumerate(games[:100])]
    wait_for_runs(server.port, runs)
    check(len(request(server.port, "GET", "/api/v1/boards/all?limit=100").json()["entries"])
          == 100, "a board of 100 entries")
    rate, p50, p99, bad = wrk(f"http://127.0.0.1:{server.port}/api/v1/boards/all?limit=100", 5)
    check(bad == 0, f"board reads answered otherwise than 200: {bad}")
    rows.append(("board reads, 100 entries (64 connections)", f"{rate:.0f}/s", p50, p99))
    server.stop()
    # The same with every read a query of its own.
    server = Server(args, options, ["--verifiers", "0", "--board-cache-ms", "0"])
    rate, p50, p99, bad = wrk(f"http://127.0.0.1:{server.port}/api/v1/boards/all?limit=100", 5)
    check(bad == 0, f"board reads answered otherwise than 200: {bad}")
    rows.append(("board reads, each its own query", f"{rate:.0f}/s", p50, p99))
    server.stop()

    if postgres:
        # Verifications a second with 1, 2 and 4 verifier processes, one
        # verifier each; the games queued first by a front end alone.
        front = Server(args, options, ["--verifiers", "0", "--submissions-per-minute", "1000000",
                                       "--queue", "10000000"])
        for processes, batch in zip((1, 2, 4), (games[100:124], games[124:152], games[152:244])):
            batch_runs = [send_game(front.port, new_key(), "Scaling", game).json()["run"]
                          for game in batch]
            started = time.monotonic()
            verifiers = [Server(args, options, ["--listen", "none", "--verifiers", "1"],
                                name="verifier") for _ in range(processes)]
            wait_for_runs(front.port, batch_runs)
            seconds = time.monotonic() - started
            for verifier in verifiers:
                verifier.stop()
            rows.append((f"verification, {processes} verifier process{'es' if processes > 1 else ''}",
                         f"{len(batch) / seconds:.1f} games/s", None, None))
        front.stop()

    # Submissions into the queue: each a distinct replay under a fresh key.
    front = Server(args, options, ["--verifiers", "0", "--submissions-per-minute", "1000000",
                                   "--queue", "10000000"])
    script = Path(args.work) / "submit.lua"
    escaped = json.dumps(games[0])[1:-1]
    script.write_text(SUBMIT_SCRIPT.replace("REPLAY", escaped))
    rate, p50, p99, bad = wrk(f"http://127.0.0.1:{front.port}", 5, str(script), 32)
    check(bad == 0, f"submissions answered otherwise than 202: {bad}")
    rows.append(("submissions into the queue (32 connections)", f"{rate:.0f}/s", p50, p99))
    front.stop()
    backend = "PostgreSQL" if postgres else "SQLite"
    print(f"\nbenchmark on {backend}, {os.cpu_count()} cores, load average "
          f"{os.getloadavg()[0]:.1f}:")
    print("| measure | rate | p50 | p99 |\n|---|---|---|---|")
    for what, rate, p50, p99 in rows:
        latency = (f"{p50:.2f} ms", f"{p99:.2f} ms") if p50 is not None else ("", "")
        print(f"| {what} | {rate} | {latency[0]} | {latency[1]} |", flush=True)


# ---------------------------------------------------------------- main


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("suite", choices=["api", "faults", "abuse", "load", "bench"])
    parser.add_argument("--server", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--database", help="a PostgreSQL URI; else a new SQLite file")
    parser.add_argument("--pg-restart", help="the shell command that restarts PostgreSQL")
    parser.add_argument("--games", type=int, default=200)
    args = parser.parse_args()
    # The games are kept for the next run; the logs and the database of a
    # run only until it passes.
    args.games_dir = str(Path(args.work) / "games")
    Path(args.work).mkdir(parents=True, exist_ok=True)
    args.work = tempfile.mkdtemp(prefix=f"{args.suite}-", dir=args.work)
    options = argparse.Namespace(database=args.database, pg_restart=args.pg_restart)
    if not args.database:
        options.database = f"sqlite:{args.work}/board.sqlite"
    {"api": suite_api, "faults": suite_faults, "abuse": suite_abuse,
     "load": suite_load, "bench": suite_bench}[args.suite](args, options)
    if FAILURES:
        print(f"{len(FAILURES)} checks failed; the servers' logs are in {args.work}",
              file=sys.stderr)
        sys.exit(1)
    shutil.rmtree(args.work, ignore_errors=True)
    print(f"board {args.suite}: passed")


if __name__ == "__main__":
    main()
