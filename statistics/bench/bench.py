#!/usr/bin/env python3
"""./stats bench: the producer's reading rate beside two references measured in the same run on the
same synthetic sample (at least 1 GB): `cat` of the files (the machine's I/O ceiling) and a plain
single-threaded Python script (reference.py: games, wins and items only). Each round runs the four
readers one after another; with --runs N the table gives each figure's median over N rounds, and
the load average before and after every round (on a machine shared with other work the ratios of
one round, measured side by side, are what hold). Prints MB/s, MB/s per core and peak memory of
each, and checks that the Python script's counts equal the producer's."""
import argparse
import json
import os
import statistics
import subprocess
import sys
import time


def run(command, stdout=subprocess.DEVNULL):
    """Runs a command; returns (wall seconds, CPU seconds, peak resident MB, its output when captured)."""
    started = time.perf_counter()
    child = subprocess.Popen(command, stdout=stdout, stderr=subprocess.PIPE)
    out = child.stdout.read() if stdout == subprocess.PIPE else None
    err = child.stderr.read()
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - started
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.stderr.write(err.decode(errors="replace"))
        raise SystemExit(f"bench: {command[0]} failed")
    return seconds, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024, out


def sample_files(folder):
    return sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".json"))


def ensure_sample(producer, facts, folder, target_bytes):
    stamp = os.path.join(folder, ".complete")
    if os.path.exists(stamp) and json.load(open(stamp)).get("bytes", 0) >= target_bytes:
        return
    # A small sample first, to learn the size of a game.
    subprocess.run([producer, "synth", "--facts", facts, "--games", "20", "--seed", "1", "--out", folder + ".probe"],
                   check=True, stderr=subprocess.DEVNULL)
    per_game = sum(os.path.getsize(f) for f in sample_files(folder + ".probe")) / 20
    subprocess.run(["rm", "-rf", folder + ".probe", folder], check=True)
    games = int(target_bytes / per_game * 1.05) + 1
    print(f"writing {games} synthetic games (about {games * per_game / 1e9:.2f} GB) to {folder} ...", flush=True)
    subprocess.run([producer, "synth", "--facts", facts, "--games", str(games), "--seed", "1", "--out", folder], check=True)
    total = sum(os.path.getsize(f) for f in sample_files(folder))
    json.dump({"games": games, "bytes": total}, open(stamp, "w"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--producer", required=True)
    parser.add_argument("--facts", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--gb", type=float, default=1.0)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    folder = os.path.join(args.work, "sample")
    ensure_sample(args.producer, args.facts, folder, args.gb * 1e9)
    files = sample_files(folder)
    mb = sum(os.path.getsize(f) for f in files) / 1e6
    cores = os.cpu_count() or 1
    out = os.path.join(args.work, "meta.json")

    # Everything reads from the page cache: one warm-up read first.
    subprocess.run(["cat", *files], stdout=subprocess.DEVNULL, check=True)
    # Per core is measured twice: by wall time over the threads used, and by the CPU time the
    # process was given, which holds on a machine shared with other work.
    readers = [
        ("cat (I/O ceiling)", 1, ["cat", *files]),
        ("producer, 1 thread", 1, [args.producer, "build", "--facts", args.facts, "--jobs", "1", "--out", out, folder]),
        (f"producer, {cores} threads", cores,
         [args.producer, "build", "--facts", args.facts, "--jobs", str(cores), "--out", out, folder]),
        ("Python json script", 1,
         [sys.executable, os.path.join(os.path.dirname(__file__), "reference.py"), args.facts, folder]),
    ]
    measured = {name: [] for name, _, _ in readers}
    ratios = []
    reference = None
    for round_number in range(1, args.runs + 1):
        before = os.getloadavg()
        for name, threads, command in readers:
            python = name.startswith("Python")
            wall, cpu, peak, output = run(command, stdout=subprocess.PIPE if python else subprocess.DEVNULL)
            if python:
                reference = output
            measured[name].append((wall, cpu, peak))
        after = os.getloadavg()
        rate = {name: mb / rows[-1][1] for name, rows in measured.items()}
        ratios.append(rate["producer, 1 thread"] / rate["Python json script"])
        print(f"round {round_number}: load average {before[0]:.1f} before, {after[0]:.1f} after; "
              f"per CPU s the producer reads {ratios[-1]:.1f}x the Python script, "
              f"{rate['producer, 1 thread'] / rate['cat (I/O ceiling)'] * 100:.0f} % of cat", flush=True)

    rows = []
    for name, threads, _ in readers:
        runs = measured[name]
        rows.append((name, threads, statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs),
                     max(r[2] for r in runs)))
    print(f"\nsample: {len(files) // 2} games, {mb:.0f} MB, {cores} cores; medians of {args.runs} rounds\n")
    print(f"| {'reader':<22} | {'wall s':>7} | {'CPU s':>7} | {'MB/s':>7} | {'MB/s per core':>13} | {'MB per CPU s':>12} | {'peak MB':>7} |")
    print(f"|{'-' * 24}|{'-' * 9}|{'-' * 9}|{'-' * 9}|{'-' * 15}|{'-' * 14}|{'-' * 9}|")
    for name, threads, wall, cpu, peak in rows:
        print(f"| {name:<22} | {wall:7.2f} | {cpu:7.2f} | {mb / wall:7.1f} | {mb / wall / threads:13.1f} | {mb / cpu:12.1f} | {peak:7.0f} |")
    by_wall = {name: mb / wall / threads for name, threads, wall, _, _ in rows}
    by_cpu = {name: mb / cpu for name, _, _, cpu, _ in rows}
    for label, rate in (("wall time", by_wall), ("CPU time", by_cpu)):
        producer, cat, python = rate["producer, 1 thread"], rate["cat (I/O ceiling)"], rate["Python json script"]
        print(f"per core by {label} (medians): the producer reads at {producer / cat * 100:.0f} % of cat "
              f"(target at least 40 %) and {producer / python:.1f}x the Python script (target at least 20x)")
    print(f"per CPU s, round by round: {', '.join(f'{r:.1f}x' for r in ratios)} the Python script "
          f"(median {statistics.median(ratios):.1f}x)")

    produced = json.load(open(out))
    expected = json.loads(reference)
    same = produced["games"] == expected["games"] and all(
        produced["champions"].get(c, {}).get("games") == e["games"]
        and produced["champions"][c]["wins"] == e["wins"]
        and {k: [v["p"], v["w"]] for k, v in produced["champions"][c]["items"].items()} == e["items"]
        for c, e in expected["champions"].items())
    print("games, wins and items agree with the Python script" if same else "MISMATCH with the Python script")
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
