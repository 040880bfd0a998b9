#!/usr/bin/env python3
"""Compares the undefined symbols of the deliverable libraries with what the
process provides.

Usage: check_symbols.py [--expect-unknown NAME] HOST_LIST LIB.so [LIB.so ...]

A name that a library leaves undefined must be defined by one of the given
libraries, by a library in their needed-library closure (the outside
platform, the C and C++ runtimes, Qt ...), or be listed in HOST_LIST (the
names the host program provides). Every other name is reported and the check
fails. Listed names that nothing uses any more are reported too, so the list
stays short. With --expect-unknown the result is inverted: the check passes
only when it fails and reports NAME among the unknown names."""
import os
import subprocess
import sys


# Weak references the compiler's start-up code makes in every library.
TOOLCHAIN_WEAK = {"_ITM_deregisterTMCloneTable", "_ITM_registerTMCloneTable", "__gmon_start__"}


def dynamic_symbols(path, undefined):
    args = ["nm", "-D", "--undefined-only" if undefined else "--defined-only", path]
    if not os.path.exists(path):
        raise SystemExit("load check: no library %s" % path)
    run = subprocess.run(args, capture_output=True, text=True)
    if run.returncode != 0 and "no symbols" not in run.stderr:
        raise SystemExit("load check: nm failed for %s: %s" % (path, run.stderr.strip()))
    out = run.stdout
    names = set()
    for line in out.splitlines():
        parts = line.split()
        if not parts:
            continue
        name = parts[-1].split("@")[0]
        if undefined and parts[0] == "w" and name in TOOLCHAIN_WEAK:
            continue
        names.add(name)
    return names


def needed_closure(paths):
    """Every shared object ld.so loads for these libraries."""
    found = set()
    for path in paths:
        out = subprocess.run(["ldd", path], capture_output=True, text=True).stdout
        for line in out.splitlines():
            if "=>" in line:
                target = line.split("=>", 1)[1].strip().split(" (")[0].strip()
                if target and target != "not found" and os.path.exists(target):
                    found.add(os.path.realpath(target))
            elif line.strip().startswith("/"):
                found.add(os.path.realpath(line.strip().split(" (")[0]))
    return found


def read_host_list(path):
    names = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                names.add(line)
    return names


STD_STRING = "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >"


def demangle(names):
    """Readable names, as the host list holds them (std::string spelt so)."""
    names = sorted(names)
    if not names:
        return {}
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True).stdout
    return {n: d.replace(STD_STRING, "std::string") for n, d in zip(names, out.splitlines())}


def main(argv):
    expect = None
    if len(argv) > 2 and argv[1] == "--expect-unknown":
        expect = argv[2]
        argv = argv[:1] + argv[3:]
        result = check(argv)
        hit = result[0] == 1 and any(line.startswith("unknown symbol %s " % expect) for line in result[1])
        print("expected unknown symbol %s: %s" % (expect, "reported" if hit else "NOT reported"))
        return 0 if hit else 1
    return check(argv)[0]


def check(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2, []
    host = read_host_list(argv[1])
    libs = [os.path.realpath(p) for p in argv[2:]]
    defined = set()
    for path in set(libs) | needed_closure(libs):
        defined |= dynamic_symbols(path, False)
    missing = {}
    for path in libs:
        for name in dynamic_symbols(path, True):
            if name not in defined:
                missing.setdefault(name, []).append(os.path.basename(path))
    readable = demangle(missing)
    unknown = []
    used_host = set()
    for name in sorted(missing, key=lambda n: readable[n]):
        text = readable[name]
        if text in host:
            used_host.add(text)
        else:
            unknown.append("unknown symbol %s used by %s" % (text, ", ".join(sorted(missing[name]))))
    for line in unknown:
        print(line)
    # A listed name that a project library defines now, or that nothing calls
    # any more, should leave the list; it does not fail the check.
    for text in sorted(host - used_host):
        print("note: listed host symbol %s is not needed any more" % text)
    if unknown:
        print("load check failed: %d unknown symbols" % len(unknown))
        return 1, unknown
    print("load check passed: %d libraries, %d host symbols" % (len(libs), len(used_host)))
    return 0, unknown


if __name__ == "__main__":
    sys.exit(main(sys.argv))
