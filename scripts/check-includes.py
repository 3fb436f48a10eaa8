#!/usr/bin/env python3
"""Each changed header and source compiles alone.

The builds compile sources in batches of a folder's files: a source or a
header that uses a name without including its header compiles there as long
as an earlier file of its batch included it, and fails in a build that
compiles it alone (the plain CMake build, another batch size, an IDE). This
check compiles each header and source changed since the base revision (by
default where the branch left main, or the last commit's parent) in a
translation unit of its own (`#include "<file>"`, nothing else), with
clang's syntax check only (no code), in parallel. --all-headers takes every
tracked header, --all every header and source (the whole tree takes about
25 CPU minutes; --pch then reads the standard library's, Boost's and
GoogleTest's headers from one precompiled header made first, which halves
that but no longer sees a missing system include).

The include folders and definitions are the union of the build's
(compile_commands.json of a configured build folder).

usage: check-includes.py --build DIR [--jobs N] [--since REV] [--all-headers | --all] [--pch]
       check-includes.py --flags "-I..." FILE...   (the files given, alone)
Exit status 1 when a file does not compile alone, with its first errors.
"""

import argparse
import concurrent.futures
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The folders of the tree's code; the fuzzing support needs its own build.
CODE_FOLDERS = ("app/", "core/src/", "core/tests/", "modules/", "tools/", "bench/")
# System headers that go into the precompiled header: the standard library's
# (no ".h"), Boost's and GoogleTest's. The C and platform headers stay out:
# their macros (X11's, GL's) are the headers' own business.
PCH_PREFIXES = ("boost/", "gtest/", "gmock/")
# Definitions that name a build's own instrumentation, not the code's.
SKIPPED_DEFINES = ("-D__SANITIZE_ADDRESS__", "-D__SANITIZE_THREAD__")


def build_flags(build_dir):
    """The union of the build's include folders and definitions, in order."""
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        commands = json.load(f)
    flags, seen, defined = [], set(), set()
    for entry in commands:
        args = entry.get("arguments") or shlex.split(entry["command"])
        i = 0
        while i < len(args):
            a = args[i]
            if a in ("-isystem", "-I") and i + 1 < len(args):
                flag = (a, args[i + 1])
                i += 1
            elif a.startswith("-I"):
                flag = (a,)
            elif a.startswith("-D") and len(a) > 2 and not a.startswith(SKIPPED_DEFINES):
                name = a[2:].split("=", 1)[0]
                # A definition with a value per target: the first one; a
                # header needs it defined, not one target's value.
                if name in defined:
                    i += 1
                    continue
                defined.add(name)
                flag = (a,)
            else:
                i += 1
                continue
            if flag not in seen:
                seen.add(flag)
                flags.extend(flag)
            i += 1
    return flags


def tracked(patterns):
    out = subprocess.run(["git", "-C", ROOT, "ls-files", "--"] + patterns, check=True,
                         capture_output=True, text=True).stdout.split()
    return [f for f in out if f.startswith(CODE_FOLDERS)]


def changed(since, patterns):
    """Files changed since `since` (committed or not) that still exist."""
    names = set()
    for cmd in (["git", "-C", ROOT, "diff", "--name-only", since, "--"] + patterns,
                ["git", "-C", ROOT, "diff", "--name-only", "--"] + patterns,
                ["git", "-C", ROOT, "ls-files", "--others", "--exclude-standard", "--"] + patterns):
        names.update(subprocess.run(cmd, check=True, capture_output=True, text=True).stdout.split())
    return sorted(f for f in names if f.startswith(CODE_FOLDERS) and os.path.exists(os.path.join(ROOT, f)))


def default_base():
    """The revision the branch left its integration branch at, or the last
    commit's parent when there is none (a fresh clone of it)."""
    def rev(*args):
        r = subprocess.run(["git", "-C", ROOT] + list(args), capture_output=True, text=True)
        return r.stdout.strip() if r.returncode == 0 else ""
    head = rev("rev-parse", "HEAD")
    for branch in ("main", "origin/main"):
        base = rev("merge-base", "HEAD", branch)
        if base and base != head:
            return base
    return rev("rev-parse", "HEAD~1") or head


def pch_headers(files):
    """The standard library's, Boost's and GoogleTest's headers the files
    include, most used first."""
    counts = {}
    for f in files:
        try:
            with open(os.path.join(ROOT, f), errors="replace") as src:
                for line in src:
                    line = line.strip()
                    if not line.startswith("#include <"):
                        continue
                    name = line[len("#include <"):].split(">", 1)[0]
                    if name.startswith(PCH_PREFIXES) or ("." not in name and "/" not in name):
                        counts[name] = counts.get(name, 0) + 1
        except OSError:
            pass
    return sorted(counts, key=lambda n: (-counts[n], n))


def compile_alone(compiler, base_flags, unit_text, label):
    proc = subprocess.run(compiler + base_flags + ["-x", "c++", "-"], input=unit_text, capture_output=True,
                          text=True)
    return label, proc.returncode, proc.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", help="a configured build folder (its compile_commands.json)")
    parser.add_argument("--flags", help="include folders and definitions instead of a build's")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--since", help="sources changed since this revision compile alone too")
    parser.add_argument("--all-headers", action="store_true", help="every tracked header, and the changed sources")
    parser.add_argument("--all", action="store_true", help="every tracked header and source")
    parser.add_argument("--pch", action="store_true", help="the system headers from a precompiled header")
    parser.add_argument("--compiler", default=os.environ.get("QX_INCLUDE_CHECK_CXX", "clang++"))
    parser.add_argument("files", nargs="*", help="these files only (headers and sources)")
    args = parser.parse_args()

    if args.build:
        flags = build_flags(args.build)
    elif args.flags is not None:
        flags = shlex.split(args.flags)
    else:
        parser.error("--build or --flags is needed")
    if not shutil.which(args.compiler):
        print(f"check-includes: no {args.compiler}", file=sys.stderr)
        return 2

    if args.files:
        files = [os.path.relpath(os.path.abspath(f), ROOT) if not os.path.isabs(f) else f for f in args.files]
    else:
        since = args.since or default_base()
        files = set(changed(since, ["*.h", "*.cpp"]))
        if args.all or args.all_headers:
            files.update(tracked(["*.h"]))
        if args.all:
            files.update(tracked(["*.cpp"]))
        files = sorted(files)

    start = time.monotonic()
    work = tempfile.mkdtemp(prefix="qx-includes-")
    try:
        common = ["-std=c++17", "-fsyntax-only", "-Wno-pragma-once-outside-header",
                  "-ferror-limit=5"] + flags
        if args.pch:
            pch_source = os.path.join(work, "system.h")
            pch = os.path.join(work, "system.h.pch")
            with open(pch_source, "w") as f:
                for name in pch_headers(files):
                    f.write(f"#if __has_include(<{name}>)\n#include <{name}>\n#endif\n")
            made = subprocess.run([args.compiler, "-std=c++17", "-x", "c++-header", pch_source, "-o", pch] + flags,
                                  capture_output=True, text=True)
            if made.returncode != 0:
                print("check-includes: the system headers' precompiled header does not build:\n" + made.stderr,
                      file=sys.stderr)
                return 2
            common += ["-include-pch", pch]

        failures = []
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            jobs = []
            for f in files:
                path = f if os.path.isabs(f) else os.path.join(ROOT, f)
                jobs.append(pool.submit(compile_alone, [args.compiler], common, f'#include "{path}"\n', f))
            for job in concurrent.futures.as_completed(jobs):
                label, rc, err = job.result()
                if rc != 0:
                    failures.append((label, err))
        for label, err in sorted(failures):
            first = "\n".join(err.strip().splitlines()[:12])
            print(f"check-includes: {label} does not compile alone:\n{first}\n", file=sys.stderr)
        print(f"check-includes: {len(files)} files compiled alone, {len(failures)} failed, "
              f"{time.monotonic() - start:.1f} s")
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
