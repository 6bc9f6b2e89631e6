#!/usr/bin/env python3
"""Finds names that two source files of one test program both define with
external linkage, and cases that two of them both name.

Two definitions of one class, or of one inline or template function, meet
silently at the link: the linker keeps one of them for both files, and the
cases of the other run with the wrong fixture. A test program that gathers
the test files of many folders must therefore keep each file's helpers to
the file: in an anonymous namespace, or static. The names are read from the
lines that start in the first column, as cmake/batch_sources.py reads them,
and are compared with the named namespaces that hold them.

Input: a file of lines "program<TAB>root-relative path;...".
Output: nothing, and status 0, when no two files of a program meet; else the
names or cases and the files that hold them, and status 1.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import batch_sources as bs  # noqa: E402

FORWARD_RE = re.compile(r"^(?:struct|class|union)\s+\w+\s*;")
# Types without code of their own: an enum or an alias that differs between
# two files gives the linker nothing to choose between.
CODELESS_RE = re.compile(r"^(?:enum\b|using\b|typedef\b)")
STATIC_RE = re.compile(r"^(?:\[\[[^\]]*\]\]\s*)*static\b")
# Namespace-level constants without "inline" or "extern" are the file's own.
CONSTANT_RE = re.compile(r"^(?:\[\[[^\]]*\]\]\s*)*(?:const|constexpr|constinit)\b")
GTEST_RE = re.compile(r"^(?:TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P|INSTANTIATE_\w+|REGISTER_\w+)\s*\(")


def line_namespaces(text):
    """For each line, the named namespaces it starts in ("a::b"), or None
    inside an anonymous namespace, a class, a function or a block."""
    return [None if any(e is None or e == "" for e in s) else "::".join(e for e in s if e != bs.EXTERN_C)
            for s in bs.line_stacks(text)]


def external_names(text):
    """The qualified names a file defines with external linkage."""
    names = set()
    scopes = line_namespaces(text)
    lines = text.splitlines()
    for index, line in enumerate(lines):
        if not line or line[0] in " \t/}{)*#":
            continue
        scope = scopes[index] if index < len(scopes) else None
        if scope is None or GTEST_RE.match(line) or CODELESS_RE.match(line) or FORWARD_RE.match(line):
            continue
        # "static" may stand on the line before the name, with the type.
        if STATIC_RE.match(line) or (index > 0 and STATIC_RE.match(lines[index - 1])):
            continue
        found, _ = bs.line_names(line)
        found = {n for n in found if ":" not in n}
        if not found:
            continue
        decl = bs.LEADING_ATTRIBUTES_RE.sub("", line)
        m = bs.DECL_RE.match(decl)
        function = bool(m) and decl[m.end(1):].lstrip().startswith("(")
        if not bs.TYPE_RE.match(line) and not function and CONSTANT_RE.match(line):
            continue
        # A declaration that ends on its line defines nothing.
        if function and line.rstrip().endswith(";") and "{" not in line and "=" not in line.split(")")[-1]:
            continue
        prefix = scope + "::" if scope else ""
        names |= {prefix + n for n in found}
    return names


CASE_RE = re.compile(r"^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\s*\(\s*(\w+)\s*,\s*(\w+)\s*\)", re.M)


def cases(text):
    """The file's cases ("Suite.Name"), and the suites whose fixture the
    file defines itself."""
    found, own_fixtures = set(), set()
    blank = bs.blank_literals(text)
    types = {m.group(1) for m in map(bs.TYPE_RE.match, blank.splitlines()) if m}
    for m in CASE_RE.finditer(blank):
        found.add(m.group(2) + "." + m.group(3))
        if m.group(1) != "TEST" and m.group(2) in types:
            own_fixtures.add(m.group(2))
    return found, own_fixtures


def clashes(program, root, paths):
    """What the files of one program define or name in common, one line each."""
    found = []
    seen, case_files, suite_files, fixture_files = {}, {}, {}, {}
    for path in dict.fromkeys(paths):
        text = bs.read(os.path.join(root, path))
        for name in external_names(text):
            seen.setdefault(name, []).append(path)
        named, own_fixtures = cases(text)
        for case in named:
            case_files.setdefault(case, []).append(path)
            suite_files.setdefault(case.split(".")[0], set()).add(path)
        for suite in own_fixtures:
            fixture_files.setdefault(suite, []).append(path)
    for name, where in sorted(seen.items()):
        if len(where) > 1:
            found.append(f"{program}: {name} is defined by {' and '.join(where)}; "
                         "keep it to its file (anonymous namespace) or rename it")
    # Cases of one suite must share its fixture (GoogleTest fails them
    # otherwise), and two cases of one name would be one CTest test.
    for case, where in sorted(case_files.items()):
        if len(where) > 1:
            found.append(f"{program}: the case {case} is in {' and '.join(where)}; rename one")
    for suite, where in sorted(fixture_files.items()):
        if len(suite_files[suite]) > 1:
            found.append(f"{program}: the suite {suite} has cases in {' and '.join(sorted(suite_files[suite]))} "
                         f"and a fixture of its own in {' and '.join(where)}; rename the suite of one")
    return found


def main():
    root, listing = sys.argv[1:3]
    failed = False
    for row in open(listing, encoding="utf-8"):
        row = row.rstrip("\n")
        if not row:
            continue
        program, paths = row.split("\t")
        for line in clashes(program, root, paths.split(";")):
            failed = True
            print(line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
