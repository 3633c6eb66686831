#!/usr/bin/env python3
"""Building a home from CSV files against Python's csv module reading the same files.

The machine is shared, so the measure is a ratio taken in one run, in interleaved rounds:
each round times the whole tele.exe Complete Run that imports every file of the inbox into
an empty home (price files, security list, the move to DONE), and then a Python pass over
the same files that only parses them (csv.reader, float() of each price and the volume).
The aim is a ratio (Python's time over the import's) of at least 1.0.

  bench/home_import.py [BUILD_DIR] [--files N] [--rows N] [--rounds N]
"""
import argparse
import csv
import datetime
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

AIM = 1.0


def make_inbox(folder, files, rows):
    os.makedirs(folder)
    end = datetime.date(2026, 12, 18)
    days = []
    d = end
    while len(days) < rows:
        if d.weekday() < 5:
            days.append(d.isoformat())
        d -= datetime.timedelta(days=1)
    days.reverse()
    for i in range(files):
        r = random.Random(i)
        price = 20.0 + i % 80
        lines = ["Date,Open,High,Low,Close,Adj Close,Volume"]
        for day in days:
            opening = price
            price = max(1.0, price * (1 + r.uniform(-0.02, 0.02)))
            high, low = max(opening, price) * 1.01, min(opening, price) * 0.99
            lines.append("%s,%.4f,%.4f,%.4f,%.4f,%.4f,%d" % (day, opening, high, low, price, price,
                                                            r.randint(1000, 2000000)))
        with open(os.path.join(folder, "T%05d.csv" % i), "w") as f:
            f.write("\n".join(lines) + "\n")


def parse_all(folder, names):
    total = 0.0
    for name in names:
        with open(os.path.join(folder, name), newline="") as f:
            rows = csv.reader(f)
            next(rows)
            for row in rows:
                total += float(row[1]) + float(row[2]) + float(row[3]) + float(row[4]) + float(row[5]) + float(row[6])
    return total


def import_all(program, work, inbox, names):
    os.makedirs(os.path.join(work, "ORV", "DATA"))
    os.makedirs(os.path.join(work, "INBOX"))
    for name in names:
        os.link(os.path.join(inbox, name), os.path.join(work, "INBOX", name))
    env = dict(os.environ, TW_HOME=work)
    start = time.perf_counter()
    subprocess.run([program, "--backend", "headless", "--today", "12/19/2026", "--keys", "<ahead>x",
                    'DS 2 3 A 555-0100 1 1200 C:\\ORV\\DATA\\ "x"'], env=env, check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    made = len([n for n in os.listdir(os.path.join(work, "ORV", "DATA")) if n.endswith(".DAT")])
    if made < len(names):
        sys.exit("home_import.py: the import made %d price files of %d" % (made, len(names)))
    return seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--files", type=int, default=50000)
    parser.add_argument("--rows", type=int, default=166)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    built = os.path.abspath(os.path.join(args.build, "tele.exe"))
    if not os.access(built, os.X_OK):
        sys.exit("home_import.py: no program at " + built)
    with tempfile.TemporaryDirectory(prefix="twhome-") as root:
        # A folder of its own, so the hand-back to trendwright finds no program.
        program = os.path.join(root, "bin", "tele.exe")
        os.makedirs(os.path.dirname(program))
        shutil.copy(built, program)
        inbox = os.path.join(root, "csv")
        make_inbox(inbox, args.files, args.rows)
        # The files just written are on the disk before the first round, as files that
        # came into an inbox earlier are: else the first import's disk sync writes them.
        os.sync()
        names = sorted(os.listdir(inbox))
        parse_all(inbox, names)  # warm the page cache
        ratios, imports, parses = [], [], []
        for n in range(args.rounds):
            # Each round builds a home of its own; the homes are removed at the end. A home
            # removed just before the next is made would leave the file system with tens of
            # thousands of freshly freed inodes, which it skips one by one for every new
            # file for a while: a cost of the removal, not of the import.
            imported = import_all(program, os.path.join(root, "work%d" % n), inbox, names)
            start = time.perf_counter()
            parse_all(inbox, names)
            parsed = time.perf_counter() - start
            imports.append(imported)
            parses.append(parsed)
            ratios.append(parsed / imported)
            print("round %d: import %.2f s, Python csv parse %.2f s, ratio %.2f" % (n + 1, imported, parsed,
                                                                                parsed / imported), flush=True)
        ratio = statistics.median(ratios)
        print("%d files x %d rows: import %.2f s, Python csv parse %.2f s (medians); ratio %.2f (aim >= %.1f)%s"
              % (args.files, args.rows, statistics.median(imports), statistics.median(parses), ratio, AIM,
                 "" if ratio >= AIM else " -- below the aim"))


if __name__ == "__main__":
    main()
