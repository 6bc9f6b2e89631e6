#!/usr/bin/env python3
"""Writes cmake/KestrTestCosts.cmake from the CTest costs of a normal build.

    cmake/test_costs.py BUILD_DIR [COST_FILE]

BUILD_DIR is a normal build whose tests have run (its
Testing/Temporary/CTestCostData.txt, or COST_FILE from a build of the same
tests, holds the average seconds of each test).
The costs are only compared with each other, so a loaded machine serves: the
rest of each program's cases run in shards of about a SHARDS-th of all the
costs, enough to keep many cores busy to the end, and a case of half a shard
or more runs alone.
Costs of one test per case (the per-case registration) and of shards both
serve; a case that grew long inside a shard is seen only in the former.
"""
import json
import math
import re
import subprocess
import sys
from collections import defaultdict
from pathlib import Path

SHARDS = 200
SHARD = re.compile(r"^(?P<program>\w+)\.shard\d+of\d+$")


def program_of(test):
    for arg in test.get("command") or []:
        if arg.endswith("_tests"):
            return Path(arg).name
    return None


def case_of(test):
    """The GoogleTest name: a test of one case names it in its filter, since
    the per-case registration names a parameterised case by its value."""
    for arg in test.get("command") or []:
        if arg.startswith("--gtest_filter="):
            return arg.split("=", 1)[1]
    for pair in next((p["value"] for p in test.get("properties", []) if p["name"] == "ENVIRONMENT"), []):
        if pair.startswith("GTEST_FILTER="):
            return pair.split("=", 1)[1]
    return test["name"]


def main():
    build = Path(sys.argv[1])
    listing = json.loads(subprocess.run(["ctest", "--test-dir", str(build), "--show-only=json-v1"],
                                        check=True, capture_output=True, text=True).stdout)
    programs = {t["name"]: program_of(t) for t in listing["tests"]}
    cases_of = {t["name"]: case_of(t) for t in listing["tests"]}
    costs = {}
    cost_file = Path(sys.argv[2]) if len(sys.argv) > 2 else build / "Testing/Temporary/CTestCostData.txt"
    for line in cost_file.read_text().splitlines():
        if line.startswith("---"):
            break
        name, _runs, seconds = line.rsplit(" ", 2)
        costs[name] = float(seconds)
    shard_cost = max(1, round(sum(costs[n] for n in programs if n in costs) / SHARDS))
    alone = defaultdict(list)
    cases = defaultdict(list)
    shards = defaultdict(float)
    for name, program in programs.items():
        if program is None or name not in costs:
            continue
        match = SHARD.match(name)
        if match:
            shards[program] += costs[name]
        elif costs[name] * 2 >= shard_cost:
            alone[program].append((cases_of[name], costs[name]))
        else:
            cases[program].append(costs[name])
    out = ["# The normal pass's costs, in seconds, as cmake/test_costs.py measured them:",
           "# the cases that run alone, and what the rest of each program takes.",
           "# Rewrite it when cases grow or are added in numbers; a program not named",
           "# here runs in shards by its number of cases.",
           f"set(kestr_shard_cost {shard_cost})"]
    for program in sorted(set(alone) | set(cases) | set(shards)):
        rest = shards[program]
        if cases[program]:
            # Each case paid a start of its own; the cheapest is near that start.
            start = min(cases[program])
            rest += start + sum(c - start for c in cases[program])
        if alone[program]:
            pairs = ";".join(f"{n}={c:.1f}" for n, c in sorted(alone[program]))
            out.append(f"set(kestr_alone_{program} [==[{pairs}]==])")
        if rest > 0:
            out.append(f"set(kestr_rest_cost_{program} {max(1, math.ceil(rest))})")
    target = Path(__file__).resolve().parent / "KestrTestCosts.cmake"
    target.write_text("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
