#!/usr/bin/env python3
"""How well the computer fights back in lost positions, judged from the rules alone.

Plays random games on a board, keeps lost positions (the side to move loses against perfect
play) with a choice of moves, asks `tolvane-engine solve` for the computer's moves there
("best_moves", among which it draws), and measures each move by the chance that the opponent
gives the game away afterwards, the losing side then playing the best continuation (an
expectimax over the lost subtree). Opponents: the levels (a winning move with probability
0.5, 0.75, 0.9, else a random move that does not win) and a uniformly random one. Prints the
computer's mean chance beside the best possible one.

Nothing here comes from the engine: legal moves, values and the expectimax are written from
the rules. A position whose subtree is larger than the budget is left out and counted.

usage: fight_back_check.py TOOL BOARD [POSITIONS] [--seed S] [--budget NODES] [--jobs J]
       [--phase early|late|all]
"""
import argparse
import json
import random
import subprocess
import sys
from multiprocessing import Pool

LEVELS = {"level 1": 0.5, "level 2": 0.75, "level 3": 0.9, "random": None}


def primes_to(n):
    return [p for p in range(2, n + 1) if all(p % d for d in range(2, int(p ** 0.5) + 1))]


class Rules:
    def __init__(self, n):
        self.n = n
        self.dead = [p for p in primes_to(n) if 2 * p > n]
        self.dead_mask = sum(1 << p for p in self.dead)
        self.adj = [0] * (n + 1)
        for v in range(2, n + 1):
            for x in range(2, n + 1):
                if x != v and x not in self.dead and (x % v == 0 or v % x == 0):
                    self.adj[v] |= 1 << x

    def legal(self, played, last):
        n = self.n
        if last == 0:
            return [x for x in range(2, n + 1, 2) if not played >> x & 1]
        if last == 1:
            dead = [x for x in self.dead if not played >> x & 1]
            if dead:
                return dead
            return [x for x in range(2, n + 1) if not played >> x & 1]
        out = [] if played >> 1 & 1 else [1]
        free = self.adj[last] & ~played
        x = 0
        while free:
            if free & 1:
                out.append(x)
            free >>= 1
            x += 1
        return out


class TooBig(Exception):
    pass


class Judge:
    def __init__(self, rules, budget):
        self.r = rules
        self.budget = budget
        self.win_memo = {}
        self.worth_memo = {}

    def tick(self):
        self.left -= 1
        if self.left < 0:
            raise TooBig()

    def wins(self, played, last):
        key = (played, last)
        v = self.win_memo.get(key)
        if v is not None:
            return v
        self.tick()
        v = False
        for m in self.r.legal(played, last):
            if not self.wins(played | 1 << m, m):
                v = True
                break
        self.win_memo[key] = v
        return v

    def winning(self, played, last):
        return [m for m in self.r.legal(played, last) if not self.wins(played | 1 << m, m)]

    # The losing side to move: its best chance.
    def loser(self, played, last, keep):
        key = (played, last, keep)
        v = self.worth_memo.get(key)
        if v is not None:
            return v
        self.tick()
        best = 0.0
        for m in self.r.legal(played, last):
            best = max(best, self.winner(played | 1 << m, m, keep))
        self.worth_memo[key] = best
        return best

    # The winner to move: the chance that it gives the game away from here.
    def winner(self, played, last, keep):
        key = (played, last, keep)
        v = self.worth_memo.get(key)
        if v is not None:
            return v
        self.tick()
        legal = self.r.legal(played, last)
        wins = self.winning(played, last)
        mean = sum(self.loser(played | 1 << w, w, keep) for w in wins) / len(wins)
        errs = len(legal) - len(wins)
        if keep is None:
            v = (errs + len(wins) * mean) / len(legal)
        elif errs:
            v = (1 - keep) + keep * mean
        else:
            v = mean
        self.worth_memo[key] = v
        return v

    def start(self):
        self.left = self.budget
        if len(self.win_memo) > 3_000_000:
            self.win_memo.clear()
        if len(self.worth_memo) > 3_000_000:
            self.worth_memo.clear()


def position_bits(moves):
    played = 0
    for m in moves:
        played |= 1 << m
    return played, (moves[-1] if moves else 0)


def measure(args):
    n, moves, best_moves, budget = args
    judge = Judge(Rules(n), budget)
    judge.start()
    played, last = position_bits(moves)
    try:
        legal = judge.r.legal(played, last)
        out = {}
        for name, keep in LEVELS.items():
            worth = {m: judge.winner(played | 1 << m, m, keep) for m in legal}
            best = max(worth.values())
            chosen = sum(worth[m] for m in best_moves) / len(best_moves)
            out[name] = (chosen, best)
        return out
    except TooBig:
        return None


def random_game(rules, rng):
    moves = []
    played, last = 0, 0
    while True:
        legal = rules.legal(played, last)
        if not legal:
            return moves
        plain = [m for m in legal if m != 1] or legal
        m = rng.choice(plain)
        moves.append(m)
        played |= 1 << m
        last = m


def screen(job):
    """One random game: a lost position of it with a choice, or None."""
    n, seed, phase, budget = job
    rules = Rules(n)
    rng = random.Random(seed)
    game = random_game(rules, rng)
    half = len(game) // 2
    if phase == "early":
        cut = rng.randrange(0, half + 1)
    elif phase == "late":
        cut = rng.randrange(half + 1, len(game))
    else:
        cut = rng.randrange(len(game))
    moves = game[:cut]
    played, last = position_bits(moves)
    if len(rules.legal(played, last)) < 2:
        return "no choice"
    judge = Judge(rules, budget)
    judge.start()
    try:
        if judge.wins(played, last):
            return "won"
    except TooBig:
        return "too large"
    return moves


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tool")
    ap.add_argument("board", type=int)
    ap.add_argument("positions", type=int, nargs="?", default=300)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--budget", type=int, default=200_000)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--phase", choices=["early", "late", "all"], default="all")
    a = ap.parse_args()
    n = a.board
    counts = {"too large": 0, "won": 0, "no choice": 0}
    candidates = []
    seed = a.seed * 1_000_003
    with Pool(a.jobs) as pool:
        while len(candidates) < a.positions * 1.2 and seed < a.seed * 1_000_003 + a.positions * 60:
            batch = [(n, seed + i, a.phase, a.budget) for i in range(a.jobs * 8)]
            seed += len(batch)
            for r in pool.map(screen, batch):
                if isinstance(r, str):
                    counts[r] += 1
                else:
                    candidates.append(r)
    lines = "".join(json.dumps({"grid": n, "moves": m}) + "\n" for m in candidates)
    answers = subprocess.run([a.tool, "solve"], input=lines, capture_output=True, text=True,
                             check=True).stdout.splitlines()
    jobs = [(n, m, json.loads(ans)["best_moves"], a.budget) for m, ans in zip(candidates, answers)]
    results = []
    with Pool(a.jobs) as pool:
        for r in pool.imap(measure, jobs):
            if r is None:
                counts["too large"] += 1
                continue
            results.append(r)
            if len(results) >= a.positions:
                pool.terminate()
                break
    print(f"board {n} ({a.phase} positions of random games): {len(results)} lost positions "
          f"measured; {counts['too large']} lost or unknown positions left out as larger than "
          f"{a.budget} positions per search, {counts['won']} won ones and {counts['no choice']} "
          f"without a choice skipped")
    ok = True
    for name in LEVELS:
        chosen = sum(r[name][0] for r in results) / len(results)
        best = sum(r[name][1] for r in results) / len(results)
        print(f"  {name:8s} computer {chosen:.4f}  best {best:.4f}  gap {best - chosen:.4f}")
        ok = ok and best - chosen <= 0.01
    print("within 0.01 of the best against every opponent" if ok else "GAP ABOVE 0.01")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
