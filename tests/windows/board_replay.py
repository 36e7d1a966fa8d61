#!/usr/bin/env python3
"""A game recorded by torvak.exe sent to the real torvak-board, on 127.0.0.1
over a new SQLite file: accepted, with the frames, days and kills the Linux
runner finds playing the same replay. The server and the requests are the
board's tests' own (tests/board/board_test.py).

  board_replay.py --server BOARD --sim SIM --data DIR REPLAY
"""

import argparse
import shutil
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "board"))
import board_test as board  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("replay")
    args = parser.parse_args()
    replay = Path(args.replay).read_text()
    args.work = tempfile.mkdtemp(prefix="board-wine-")
    options = argparse.Namespace(database=f"sqlite:{args.work}/board.sqlite")
    server = board.Server(args, options, ["--verifiers", "1"])
    try:
        answer = board.send_game(server.port, board.new_key(), "Wine", replay)
        board.check(answer.status == 202, f"torvak.exe's game sent: {answer.status} {answer.body!r}")
        if answer.status == 202:
            run = answer.json()["run"]
            final = board.wait_for_runs(server.port, [run], timeout=120).get(run, {})
            expected = board.runner_figures(args, replay)
            got = {field: final.get(field) for field in expected}
            board.check(final.get("status") == "accepted" and got == expected,
                        f"torvak.exe's game: {final}, the runner's {expected}")
            if not board.FAILURES:
                print(f"torvak.exe's game accepted by the board: {got}")
    finally:
        board.check(server.stop() == 0, "torvak-board did not exit 0 on SIGTERM")
    if board.FAILURES:
        print(f"the server's log and database are in {args.work}", file=sys.stderr)
        sys.exit(1)
    shutil.rmtree(args.work, ignore_errors=True)


if __name__ == "__main__":
    main()
