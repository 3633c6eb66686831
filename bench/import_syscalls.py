#!/usr/bin/env python3
"""System calls per file of a Complete Run, counted by strace over the whole tele.exe run.

  bench/import_syscalls.py [BUILD_DIR] [--files N] [--rows N]

Imports N new files (default 1,000) into an empty home under `strace -f -c` and prints
each system call's count divided by N, most frequent first (the program's start and end
are spread over the files too, a fraction of a call each).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from home_import import make_inbox  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--files", type=int, default=1000)
    parser.add_argument("--rows", type=int, default=166)
    args = parser.parse_args()
    built = os.path.abspath(os.path.join(args.build, "tele.exe"))
    if not os.access(built, os.X_OK):
        sys.exit("import_syscalls.py: no program at " + built)
    if not shutil.which("strace"):
        sys.exit("import_syscalls.py: strace is missing")
    with tempfile.TemporaryDirectory(prefix="twcalls-") as root:
        program = os.path.join(root, "bin", "tele.exe")
        os.makedirs(os.path.dirname(program))
        shutil.copy(built, program)
        home = os.path.join(root, "home")
        os.makedirs(os.path.join(home, "ORV", "DATA"))
        make_inbox(os.path.join(home, "INBOX"), args.files, args.rows)
        counts = os.path.join(root, "counts.txt")
        env = dict(os.environ, TW_HOME=home)
        subprocess.run(["strace", "-f", "-c", "-o", counts, program, "--backend", "headless", "--today",
                        "12/19/2026", "--keys", "<ahead>x", 'DS 2 3 A 555-0100 1 1200 C:\\ORV\\DATA\\ "x"'],
                       env=env, check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        rows = []
        with open(counts) as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 5 and parts[0][0].isdigit() and parts[-1] != "total":
                    rows.append((int(parts[3]), parts[-1]))
        rows.sort(reverse=True)
        total = sum(c for c, _ in rows)
        print("%d files: %.1f system calls per file" % (args.files, total / args.files))
        for count, name in rows:
            if count >= args.files / 10:
                print("  %-12s %6.1f" % (name, count / args.files))


if __name__ == "__main__":
    main()
