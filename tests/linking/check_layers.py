#!/usr/bin/env python3
"""The layers of the source tree, read from the sources and src/CMakeLists.txt.

  layers  every "folder/file.h" that a file of src/<folder> includes belongs to its own
          folder or to a library its library uses (the tw_subsystem lines, followed
          through), and maintenance, portfolio and tele include nothing of reports or
          graphics: their printing and their log are the printing layer's and storage's.
  selftest  the check run over small trees of its own: a sound one passes, one with an
          include that goes up a layer, and one that reaches into reports, fail.

Usage: check_layers.py layers SOURCE_DIR
       check_layers.py selftest
"""
import os
import re
import sys
import tempfile

SUBSYSTEM = re.compile(r"^\s*tw_subsystem\(\s*tw_(\w+)\s+(\w+)((?:\s+[\w:]+)*)\s*\)", re.M)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[^"]+"', re.M)
# Folders whose printing and logging go through the printing layer and storage only.
NO_REPORTS_OR_GRAPHICS = ("maintenance", "portfolio", "tele")
FORBIDDEN_FOR_THEM = ("reports", "graphics")


def library_uses(cmake_text):
    """Folder -> the folders its library may use, directly or through the ones it uses."""
    direct = {}
    for name, folder, deps in SUBSYSTEM.findall(cmake_text):
        used = set()
        for dep in deps.split():
            if dep.startswith("tw_"):
                used.add(dep[3:])
        direct[folder] = used
    # The virtual PC's libraries (tw_machine, tw_platform, the back ends) are one folder.
    direct.setdefault("platform", set())
    for folder in direct.values():
        if "machine" in folder:
            folder.discard("machine")
            folder.add("platform")
    closed = {}
    for folder in direct:
        seen, todo = set(), list(direct[folder])
        while todo:
            f = todo.pop()
            if f in seen:
                continue
            seen.add(f)
            todo.extend(direct.get(f, ()))
        closed[folder] = seen
    return closed


def check(source_dir):
    src = os.path.join(source_dir, "src")
    with open(os.path.join(src, "CMakeLists.txt"), encoding="utf-8") as f:
        uses = library_uses(f.read())
    folders = {d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d))}
    problems = []
    files = 0
    for folder in sorted(folders):
        if folder == "platform":
            continue  # the virtual PC: its own layering is the linking checks'
        if folder not in uses:
            problems.append("src/%s has no tw_subsystem line" % folder)
            continue
        for root, _, names in os.walk(os.path.join(src, folder)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(root, name)
                rel = os.path.relpath(path, source_dir)
                files += 1
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for target in INCLUDE.findall(text):
                    if target not in folders or target == folder:
                        continue
                    if folder in NO_REPORTS_OR_GRAPHICS and target in FORBIDDEN_FOR_THEM:
                        problems.append("%s includes %s/: printing and logging belong to the printing "
                                        "layer and storage" % (rel, target))
                    elif target not in uses[folder]:
                        problems.append("%s includes %s/, which tw_%s does not use" % (rel, target, folder))
    if files == 0:
        problems.append("no source files found below %s" % src)
    for p in problems:
        print("FAIL: " + p)
    if not problems:
        print("%d files, every include within its layers" % files)
    return 1 if problems else 0


def write(base, rel, text):
    path = os.path.join(base, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def selftest():
    cmake = ("tw_subsystem(tw_storage storage tw_platform)\n"
             "tw_subsystem(tw_printing printing tw_storage)\n"
             "tw_subsystem(tw_reports reports tw_printing tw_storage)\n"
             "tw_subsystem(tw_portfolio portfolio tw_printing tw_storage)\n")
    cases = [
        ("sound", {"portfolio/a.cpp": '#include "portfolio/a.h"\n#include "printing/p.h"\n#include "platform/dos.h"\n'}, 0),
        ("up a layer", {"storage/s.cpp": '#include "printing/p.h"\n'}, 1),
        ("into reports", {"portfolio/a.cpp": '#include "reports/report_common.h"\n'}, 1),
    ]
    failed = []
    for what, files, want in cases:
        with tempfile.TemporaryDirectory() as base:
            write(base, "src/CMakeLists.txt", cmake)
            for d in ("platform", "storage", "printing", "reports", "portfolio"):
                write(base, "src/%s/x.h" % d, "#pragma once\n")
            for rel, text in files.items():
                write(base, "src/" + rel, text)
            got = check(base)
        if got != want:
            failed.append("%s: the check gave %d, not %d" % (what, got, want))
    for p in failed:
        print("FAIL: " + p)
    return 1 if failed else 0


def main(argv):
    if len(argv) == 3 and argv[1] == "layers":
        return check(argv[2])
    if len(argv) == 2 and argv[1] == "selftest":
        return selftest()
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
