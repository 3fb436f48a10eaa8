#!/usr/bin/env python3
"""Runs every benchmark once, briefly, and fails when one errors or skips.

Each benchmark family runs its first instance only (the smallest size its
arguments list), for the shortest time the library allows, so that a
benchmark that no longer runs (its content does not load, its context is
missing) is seen when it breaks, not when someone next measures. The
figures of such a run are no measurement: the numbers to quote come from a
run of the optimised build as docs/benchmarks.md says.

usage: bench-once.py BENCH_EXECUTABLE [--filter REGEX] [--min-time SECONDS]
Exit status 1 when a benchmark errors or skips, or the executable fails.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import time


def family(name):
    # "BM_RaceSimulation/cars:8/iterations:1/real_time": the family is the
    # name before the first argument.
    return name.split("/", 1)[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("executable")
    parser.add_argument("--filter", default="", help="only the benchmarks whose names match")
    parser.add_argument("--min-time", default="0.001", help="the library's --benchmark_min_time")
    args = parser.parse_args()

    # The benchmarks' fixed frame and load counts and repetitions become one
    # (bench/FixedRuns.h), and with them the names.
    env = dict(os.environ, QX_BENCH_ONCE="1")
    listed = subprocess.run([args.executable, "--benchmark_list_tests=true"], capture_output=True, text=True,
                            env=env)
    if listed.returncode != 0:
        print(f"bench-once: {args.executable} does not list its benchmarks:\n{listed.stderr}", file=sys.stderr)
        return 1
    first = {}
    for name in listed.stdout.split():
        if args.filter and not re.search(args.filter, name):
            continue
        first.setdefault(family(name), name)
    if not first:
        print("bench-once: no benchmark to run", file=sys.stderr)
        return 1
    chosen = sorted(first.values())
    pattern = "^(" + "|".join(re.escape(n) for n in chosen) + ")$"

    start = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="qx-bench-once-") as work:
        out = os.path.join(work, "runs.json")
        log = os.path.join(work, "log.txt")
        with open(log, "w") as console:
            run = subprocess.run([args.executable, f"--benchmark_filter={pattern}",
                                  f"--benchmark_min_time={args.min_time}", "--benchmark_repetitions=1",
                                  f"--benchmark_out={out}", "--benchmark_out_format=json"],
                                 env=env, stdout=console, stderr=subprocess.STDOUT)
        try:
            with open(out) as f:
                runs = json.load(f).get("benchmarks", [])
        except (OSError, ValueError) as e:
            runs = None
            why = e
        if runs is None or run.returncode != 0:
            # What the run printed last says where it stopped.
            with open(log, errors="replace") as f:
                tail = f.read().splitlines()[-60:]
            print("\n".join(tail), file=sys.stderr)
        if runs is None:
            print(f"bench-once: no results from {args.executable} ({why})", file=sys.stderr)
            return 1
    failed = []
    ran = set()
    for r in runs:
        name = r.get("run_name") or r.get("name", "")
        ran.add(name)
        if r.get("error_occurred") or r.get("skipped"):
            failed.append(f"{name}: {r.get('error_message') or r.get('skip_message') or 'skipped'}")
    missing = [n for n in chosen if n not in ran]
    for line in failed:
        print(f"bench-once: {line}", file=sys.stderr)
    for name in missing:
        print(f"bench-once: {name} reported nothing", file=sys.stderr)
    print(f"bench-once: {len(chosen)} benchmarks run once, {len(failed)} errors or skips, {len(missing)} missing, "
          f"{time.monotonic() - start:.1f} s")
    if run.returncode != 0:
        print(f"bench-once: {args.executable} exited with {run.returncode}", file=sys.stderr)
        return 1
    return 1 if failed or missing else 0


if __name__ == "__main__":
    sys.exit(main())
