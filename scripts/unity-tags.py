#!/usr/bin/env python3
"""Chooses the batch tags of the test sources in cmake/QxUnitySkip.txt.

A source listed there clashes with another of its folder in the default
batches. Tagged sources are batched apart, with the sources of their
executable that carry the same tag; this script gives each listed source
the first tag under which it shares no file-local name with the others,
and prints the list again with the tags. The names are read from the
source (definitions at the start of a line: functions, types, constants,
macros, using-declarations and file-scope using-directives) and, given a build folder, from the
sources' own objects there (their local symbols), which also name the
helpers a declaration split over lines hides.

    python3 scripts/unity-tags.py [--objects build/ci] > new-list.txt

A line that already says `alone` after its path stays alone: the compiler
found a clash the scan cannot see.
"""
import argparse
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LIST = os.path.join(ROOT, "cmake", "QxUnitySkip.txt")
# Test folders whose sources go into their parent folder's executable.
JOINED = re.compile(r"^(app/tests/zarn/(?:car|event))/[^/]+$")
MACROS = {"TEST", "TEST_F", "TEST_P", "TYPED_TEST", "TYPED_TEST_P", "TYPED_TEST_SUITE",
          "TYPED_TEST_SUITE_P", "REGISTER_TYPED_TEST_SUITE_P", "INSTANTIATE_TEST_SUITE_P",
          "INSTANTIATE_TYPED_TEST_SUITE_P", "MOCK_METHOD", "if", "for", "while", "switch",
          "return", "namespace", "sizeof", "decltype", "static_assert", "operator"}
DEFINITIONS = [
    re.compile(r"^(?:struct|class|union|enum(?: class| struct)?)\s+(\w+)"),
    re.compile(r"^using\s+(\w+)\s*="),
    re.compile(r"^typedef\b.*?(\w+)\s*;"),
    re.compile(r"^#\s*define\s+(\w+)"),
    re.compile(r"^[A-Za-z_][\w:<>,\*& ]*?[\s\*&](\w+)\s*\("),
    re.compile(r"^(?:static\s+|constexpr\s+|const\s+|inline\s+)+[\w:<>,\*& ]*?[\s\*&](\w+)\s*(?:=|\[|\{|;)"),
]


def source_names(path):
    names = set()
    in_enum = False
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        for line in f:
            # An unscoped enumeration's constants are names of its scope.
            if in_enum:
                if line.startswith("}"):
                    in_enum = False
                else:
                    m = re.match(r"^\s+(\w+)\s*(?:=|,|$)", line)
                    if m:
                        names.add(m.group(1))
                continue
            if re.match(r"^enum(?!\s+(?:class|struct)\b)[^;]*$", line):
                in_enum = True
            m = re.match(r"^using\s+([\w:]*::(\w+))\s*;", line)
            if m:
                # The same using-declaration in two sources clashes with
                # nothing; one of another entity or a definition does.
                names.add("%s=%s" % (m.group(2), m.group(1).lstrip(":")))
                continue
            m = re.match(r"^using\s+namespace\s+([\w:]+)\s*;", line)
            if m:
                names.add("using namespace")
                continue
            for pattern in DEFINITIONS:
                m = pattern.match(line)
                if m and m.group(1) not in MACROS:
                    names.add(m.group(1))
                    break
    return names


def object_names(objects, path):
    rel = path.split("/", 1)[1] + ".o"
    found = []
    for dirpath, _, files in os.walk(objects):
        if os.path.basename(rel) in files and (dirpath + "/").endswith(
                os.path.dirname(rel) + "/") and "tests.dir" in dirpath:
            found.append(os.path.join(dirpath, os.path.basename(rel)))
    names = set()
    for obj in found:
        out = subprocess.run(["nm", "-C", "--defined-only", obj], capture_output=True,
                             text=True, check=True).stdout
        for line in out.splitlines():
            parts = line.split(" ", 2)
            if len(parts) < 3 or parts[1] not in "tdbr":
                continue
            sym = parts[2]
            # The compiler's own symbols, and library templates made for a
            # file's types (whose names the file's own symbols give).
            if sym.startswith((".", "_", "std::", "boost::", "testing::", "vtable ",
                               "typeinfo", "guard variable", "VTT ", "construction vtable")):
                continue
            if "(anonymous namespace)::" in sym:
                m = re.match(r"([A-Za-z_]\w*)", sym.split("(anonymous namespace)::", 1)[1])
            else:
                # A static function or variable: its own name.
                m = re.search(r"([A-Za-z_]\w*)(?:<[^()]*>)?(?:\(|$)", sym.split("(", 1)[0] + "(")
            if m and not m.group(1).endswith("_Test"):
                names.add(m.group(1))
    return names


def clash(a, b):
    """Whether two sources' names clash in one batch."""
    if "using namespace" in a | b:
        # A using-directive reaches every later source of a batch, where
        # its namespace's names can make theirs ambiguous.
        return True
    def split(names):
        defined = {n for n in names if "=" not in n}
        used = dict(n.split("=", 1) for n in names if "=" in n)
        return defined, used
    a_defined, a_used = split(a)
    b_defined, b_used = split(b)
    if a_defined & b_defined or a_defined & set(b_used) or b_defined & set(a_used):
        return True
    return any(b_used.get(n, target) != target for n, target in a_used.items())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objects", help="a build folder whose objects the sources have")
    args = parser.parse_args()
    lines = open(LIST, encoding="utf-8").read().splitlines()
    groups = {}
    out = []
    for line in lines:
        if line.startswith("#") or not line.strip():
            out.append(line)
            continue
        fields = line.split()
        path = fields[0]
        if len(fields) > 1 and fields[1] == "alone":
            out.append(line)
            continue
        folder = os.path.dirname(path)
        m = JOINED.match(folder)
        key = m.group(1) if m else folder
        names = source_names(path)
        if args.objects:
            # A header's own statics are in every object that includes it
            # and clash with nothing: only the names the source spells.
            with open(os.path.join(ROOT, path), encoding="utf-8") as f:
                words = set(re.findall(r"\w+", f.read()))
            names |= object_names(args.objects, path) & words
        tags = groups.setdefault(key, [])
        for i, taken in enumerate(tags):
            if not clash(taken, names):
                taken |= names
                break
        else:
            tags.append(set(names))
            i = len(tags) - 1
        out.append("%s %s" % (path, chr(ord("a") + i)))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
