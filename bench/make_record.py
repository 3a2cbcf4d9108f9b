#!/usr/bin/env python3
"""Writes a player's record file for the record benchmarks and screenshots.

  bench/make_record.py FILE --lines N     N lines of counts (hand-made levels on board 20), no list
  bench/make_record.py FILE --games N     N listed games over the five boards, levels 1-4, with
                                          their counts, puzzles and streaks; the same for a seed
"""
import argparse
import datetime
import json
import random

BOARDS = [20, 30, 40, 50, 100]


def counts_only(lines):
    boards = {}
    for i in range(lines):
        board = BOARDS[i % 5]
        level = 1 + i // 5
        boards.setdefault(str(board), {})[str(level)] = {"games": 3 + i % 7, "wins": 1 + i % 3,
                                                          "losses": 2 + i % 7 - i % 3}
    return boards


def with_games(games, seed):
    rng = random.Random(seed)
    record = {}
    listed = []
    start = datetime.datetime(2026, 1, 1, 9, 0, 0)
    for i in range(games):
        board = rng.choice(BOARDS)
        level = rng.randint(1, 4)
        # The player gets better over time, more so at the low levels.
        won = rng.random() < min(0.95, 0.15 + 0.12 * (5 - level) + 0.5 * i / max(games, 1))
        start_moves = 0 if rng.random() > 0.05 else rng.randint(2, 8)
        key = "from_position" if start_moves else None
        line = (record.setdefault("from_position", {}).setdefault(str(board), None)
                if key else record.setdefault(str(board), {}).setdefault(str(level), None))
        if line is None:
            line = {"games": 0, "wins": 0, "losses": 0}
            if key:
                record["from_position"][str(board)] = line
            else:
                record[str(board)][str(level)] = line
        line["games"] += 1
        line["wins" if won else "losses"] += 1
        ended = (start + datetime.timedelta(minutes=17 * i)).strftime("%Y-%m-%dT%H:%M:%SZ")
        listed.append([ended, board, level, rng.choice(["human", "computer"]),
                       "win" if won else "loss", rng.randint(5, 40), rng.randint(0, 2),
                       rng.randint(0, 1), start_moves])
    # Board members first, in ascending order, as the game writes them.
    out = {k: record[k] for k in sorted((k for k in record if k.isdigit()), key=int)}
    for k in out:
        out[k] = {lv: out[k][lv] for lv in sorted(out[k], key=int)}
    if "from_position" in record:
        out["from_position"] = {b: record["from_position"][b]
                                for b in sorted(record["from_position"], key=int)}
    puzzles, streaks, results = {}, {}, []
    for i in range(min(games, 60)):
        board = rng.choice(BOARDS[:3])
        grade = rng.randint(1, 3)
        solved = rng.random() < 0.7
        p = puzzles.setdefault(str(board), {}).setdefault(str(grade), {"solved": 0, "failed": 0})
        p["solved" if solved else "failed"] += 1
        s = streaks.setdefault(str(board), {"streak": 0, "best": 0})
        s["streak"] = s["streak"] + 1 if solved else 0
        s["best"] = max(s["best"], s["streak"])
        results.append([listed[0][0], board, grade, "solved" if solved else "failed"])
    if games:
        out["puzzles"] = {b: dict(sorted(g.items())) for b, g in sorted(puzzles.items(), key=lambda x: int(x[0]))}
        out["puzzle_streaks"] = dict(sorted(streaks.items(), key=lambda x: int(x[0])))
        out["game_list"] = listed
        out["puzzle_list"] = results
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("--lines", type=int)
    parser.add_argument("--games", type=int)
    parser.add_argument("--seed", type=int, default=7)
    args = parser.parse_args()
    record = counts_only(args.lines) if args.lines is not None else with_games(args.games or 0, args.seed)
    with open(args.file, "w", encoding="utf-8") as f:
        json.dump(record, f, ensure_ascii=False, separators=(",", ":"))


if __name__ == "__main__":
    main()
