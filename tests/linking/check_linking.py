#!/usr/bin/env python3
"""How the programs are put together, read from the build itself.

  flags   compile_commands.json: every include path and macro that a host library's
          pkg-config flags bring (ncursesw, chafa and glib, SDL2, libpng, cairo, libcurl) is on
          the compile lines of that library's own users only, never on a file above
          the platform.
  needed  the dynamic sections: each program and module names only the shared
          libraries it calls (no SDL2, ncurses or chafa in a program, libcurl in
          tele.exe only; the C++ runtime inside the programs where the build carries it).
  symbols each back-end module finds every symbol of the project it calls in each
          program that opens it.

Usage: check_linking.py flags SPEC.json COMPILE_COMMANDS.json SOURCE_DIR
       check_linking.py needed BUILD_DIR STATIC_RUNTIME(ON|OFF) MODULE...
       check_linking.py symbols BUILD_DIR MODULE... -- PROGRAM...
"""
import json
import os
import re
import shlex
import subprocess
import sys


def fail(problems):
    for p in problems:
        print("FAIL: " + p)
    return 1 if problems else 0


def compile_flags(command_tokens):
    """The include folders and macros on one compile line."""
    dirs, macros = set(), set()
    i = 0
    while i < len(command_tokens):
        t = command_tokens[i]
        for prefix in ("-isystem", "-idirafter", "-iquote", "-I"):
            if t.startswith(prefix):
                value = t[len(prefix):]
                if not value and i + 1 < len(command_tokens):
                    i += 1
                    value = command_tokens[i]
                dirs.add(os.path.normpath(value))
                break
        else:
            if t.startswith("-D"):
                value = t[2:]
                if not value and i + 1 < len(command_tokens):
                    i += 1
                    value = command_tokens[i]
                macros.add(value)
        i += 1
    return dirs, macros


def check_flags(libraries_path, commands_path, source_dir):
    with open(libraries_path) as f:
        host_libraries = json.load(f)
    if not os.path.exists(commands_path):
        return fail([commands_path + " is missing (the build exports its compile commands)"])
    with open(commands_path) as f:
        entries = json.load(f)
    source_dir = os.path.normpath(source_dir)
    # Each flag a host library brings, with the files allowed to carry it: the union of
    # the owners of every library that brings it (glib comes with chafa and with cairo).
    owners = {}
    for library in host_libraries["libraries"]:
        patterns = [re.compile(p) for p in library["owners"]]
        for d in library["include_dirs"]:
            d = os.path.normpath(d)
            if d in ("/usr/include", "/usr/local/include"):
                continue
            owners.setdefault(("dir", d), []).append((library["name"], patterns))
        for option in library["options"]:
            if option.startswith("-D"):
                owners.setdefault(("macro", option[2:]), []).append((library["name"], patterns))
    problems, seen_on_owner = [], set()
    files = 0
    for entry in entries:
        path = os.path.normpath(os.path.join(entry.get("directory", ""), entry["file"]))
        relative = os.path.relpath(path, source_dir)
        tokens = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        dirs, macros = compile_flags(tokens)
        files += 1
        for kind, values in (("dir", dirs), ("macro", macros)):
            for value in values:
                users = owners.get((kind, value))
                if not users:
                    continue
                allowed = [name for name, patterns in users if any(p.search(relative) for p in patterns)]
                if allowed:
                    seen_on_owner.update(allowed)
                else:
                    names = ", ".join(sorted({name for name, _ in users}))
                    problems.append("%s compiles with %s's %s %s" % (relative, names,
                                    "include path" if kind == "dir" else "macro", value))
    if files == 0:
        problems.append(commands_path + " lists no files")
    # The flags are seen where they belong, so the check reads the lines it means to.
    for library in host_libraries["libraries"]:
        if library["include_dirs"] or library["options"]:
            if library["name"] not in seen_on_owner:
                problems.append("no compile line of %s's own users carries its flags" % library["name"])
    return fail(problems)


def needed(path):
    out = subprocess.run(["readelf", "-d", path], capture_output=True, text=True, check=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out)


def check_needed(build_dir, static_runtime, modules):
    host_libraries = {"SDL2": r"^libSDL2", "ncurses": r"^libncurses", "tinfo": r"^libtinfo",
                      "chafa": r"^libchafa", "glib": r"^libglib", "cairo": r"^libcairo",
                      "curl": r"^libcurl"}
    # program or module: the host libraries it may name, and those it must name.
    table = {
        "trendwright": ([], []),
        "tele.exe": (["curl"], ["curl"]),
        "twdump": ([], []),
        "demogen": ([], []),
        "msgc": ([], []),
        "prnview": (["cairo"], ["cairo"]),
        "backend-terminal.so": (["ncurses", "tinfo", "chafa", "glib"], ["ncurses", "chafa"]),
        "backend-window.so": (["SDL2"], ["SDL2"]),
    }
    problems = []
    for name, (may, must) in table.items():
        if name.endswith(".so") and name[len("backend-"):-3] not in modules:
            continue
        path = os.path.join(build_dir, name)
        if not os.path.exists(path):
            problems.append(path + " was not built")
            continue
        libs = needed(path)
        for host, pattern in host_libraries.items():
            named = any(re.search(pattern, lib) for lib in libs)
            if named and host not in may:
                problems.append("%s names %s (%s)" % (name, host, " ".join(libs)))
            if not named and host in must:
                problems.append("%s does not name %s, which it calls" % (name, host))
        if static_runtime == "ON" and any(lib.startswith(("libstdc++", "libgcc_s")) for lib in libs):
            problems.append("%s loads the shared C++ runtime (%s)" % (name, " ".join(libs)))
    return fail(problems)


def symbols(path, defined):
    option = "--defined-only" if defined else "--undefined-only"
    out = subprocess.run(["nm", "-D", option, path], capture_output=True, text=True, check=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split()
        if parts:
            names.add(parts[-1].split("@")[0])
    return names


def check_symbols(build_dir, modules, programs):
    problems = []
    exported = {p: symbols(os.path.join(build_dir, p), True) for p in programs}
    for module in modules:
        path = os.path.join(build_dir, "backend-%s.so" % module)
        # The project's symbols: mangled names in namespace tw (functions, data, vtables).
        wanted = {s for s in symbols(path, False) if re.match(r"_Z(N|NK|TV|TI|TS|Z)?N?2tw", s)}
        if not wanted:
            problems.append("%s calls nothing of the program (its symbols cannot be read)" % path)
        for program, names in exported.items():
            missing = sorted(wanted - names)
            if missing:
                problems.append("%s lacks %d symbols %s needs: %s" % (program, len(missing), path,
                                ", ".join(missing[:8])))
    return fail(problems)


def main(argv):
    if len(argv) >= 5 and argv[1] == "flags":
        return check_flags(argv[2], argv[3], argv[4])
    if len(argv) >= 4 and argv[1] == "needed":
        return check_needed(argv[2], argv[3], argv[4:])
    if len(argv) >= 3 and argv[1] == "symbols" and "--" in argv:
        split = argv.index("--")
        return check_symbols(argv[2], argv[3:split], argv[split + 1:])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
