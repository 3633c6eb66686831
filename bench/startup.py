#!/usr/bin/env python3
"""Start-up of the program on the demo home against /bin/true, with hyperfine.

The machine is shared, so the measure is a ratio taken in one run: rounds of hyperfine
over /bin/true and each start in turn (interleaved), the median of each round's median.

  bench/startup.py [BUILD_DIR] [--rounds N] [--runs N]

What is timed is what a user starts: the program on the demo home, up to its menu
screen, and out again with Esc (headless, so no terminal is needed); and --version,
which goes through the same command-line parsing. The aim is at most 3x /bin/true for
both. A third row opens the terminal back end's module without a terminal, which ends
the program at once: the price of the module a start in a terminal loads.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

AIM = 3.0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--runs", type=int, default=40)
    args = parser.parse_args()
    hyperfine = shutil.which("hyperfine")
    if not hyperfine:
        sys.exit("startup.py: hyperfine is missing (scripts/setup installs it)")
    program = os.path.abspath(os.path.join(args.build, "trendwright"))
    if not os.access(program, os.X_OK):
        sys.exit("startup.py: no program at " + program)

    with tempfile.TemporaryDirectory(prefix="twstart-") as home:
        env = {k: v for k, v in os.environ.items() if not k.startswith("TW_")}
        made = subprocess.run([program, "--demo", "--home", home, "--backend", "headless", "--keys", "<Esc>"],
                              env=env, capture_output=True, text=True)
        if made.returncode != 0:
            sys.exit("startup.py: the demo home could not be made: " + made.stderr)
        starts = {
            "/bin/true": "/bin/true",
            "demo home, Esc": "%s --demo --home %s --backend headless --keys <Esc>" % (program, home),
            "--version": "%s --version" % program,
            # Opens the terminal back end's module and ends there (no terminal on its
            # input): what a start in a terminal pays on top of the headless one.
            "terminal module": "%s --demo --home %s --backend terminal" % (program, home),
        }
        medians = {name: [] for name in starts}
        for _ in range(args.rounds):
            with tempfile.NamedTemporaryFile(suffix=".json") as out:
                command = [hyperfine, "-N", "-i", "--warmup", "5", "--runs", str(args.runs),
                           "--export-json", out.name]
                command += list(starts.values())
                run = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True)
                if run.returncode != 0:
                    sys.exit("startup.py: hyperfine failed:\n" + run.stderr)
                results = json.load(open(out.name))["results"]
            for name, result in zip(starts, results):
                medians[name].append(result["median"])

    base = statistics.median(medians["/bin/true"])
    print("%-16s %10s %8s" % ("start", "median ms", "ratio"))
    worst = 0.0
    for name, values in medians.items():
        median = statistics.median(values)
        ratio = median / base
        if name in ("demo home, Esc", "--version"):
            worst = max(worst, ratio)
        print("%-16s %10.2f %7.2fx" % (name, median * 1000, ratio))
    print("aim: at most %.1fx /bin/true; %s" % (AIM, "met" if worst <= AIM else "NOT met"))
    return 0 if worst <= AIM else 1


if __name__ == "__main__":
    sys.exit(main())
