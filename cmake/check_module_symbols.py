#!/usr/bin/env python3
"""Checks that each module's library uses only what it, or a module it depends on
(directly or through others), defines: the rule a link with --no-undefined would
hold each library to, were it linked alone against its dependencies. The release
link of a program does not hold it, since the program links the higher module
anyway; a build with other flags (the sanitizers' type checks ask for the type
information of every class a pointer is cast to) then fails to link some program.

The list file, written by the configure (cmake/RovedModule.cmake), has one module
a line: its name, its library, then the modules it links, separated by tabs.
Symbols no module defines (the C++ runtime's, the system's, other libraries') are
not this check's concern. Prints each breach and exits 1 when there is one.

  check_module_symbols.py [--nm NM] <list file>
"""

import argparse
import subprocess
import sys

# Symbol kinds in nm's POSIX output that define a global symbol: code, data,
# read-only, zeroed and small data, weak definitions, unique and indirect ones (the
# lower-case letters but these two are local or undefined weak symbols).
DEFINING_KINDS = set("TDRBGSVWui")


# The global operator new and delete: the C++ runtime defines them, and the
# engine's core replaces them for the whole program (ROVED_ROUTE_NEW_DELETE), so
# every library may use them.
REPLACEABLE_PREFIXES = ("_Znw", "_Zna", "_Zdl", "_Zda")


def read_modules(path):
    modules = {}
    with open(path, encoding="utf-8") as listing:
        for number, line in enumerate(listing, 1):
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 2 or not fields[0] or not fields[1]:
                sys.exit(f"{path}:{number}: expected a module, its library and its dependencies")
            modules[fields[0]] = (fields[1], [name for name in fields[2:] if name])
    return modules


def library_symbols(nm, library):
    """The symbols the library defines and those it leaves undefined."""
    result = subprocess.run([nm, "-P", "--no-sort", library], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"{library}: nm failed: {result.stderr.strip()}")
    defined, undefined = set(), set()
    for line in result.stdout.splitlines():
        fields = line.split()
        # Members of an archive head their symbols with "library[member]:".
        if len(fields) < 2 or fields[0].endswith(":"):
            continue
        name, kind = fields[0], fields[1]
        if kind == "U":
            undefined.add(name)
        elif kind in DEFINING_KINDS:
            defined.add(name)
    return defined, undefined - defined


def reached(modules, start):
    """The module and every module it depends on, directly or through others."""
    seen = {start}
    pending = [start]
    while pending:
        for dependency in modules[pending.pop()][1]:
            if dependency in modules and dependency not in seen:
                seen.add(dependency)
                pending.append(dependency)
    return seen


def demangled(names):
    result = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True)
    lines = result.stdout.splitlines() if result.returncode == 0 else []
    return lines if len(lines) == len(names) else list(names)


def breaches(modules, symbols):
    """Per module, the symbols it uses that only modules outside its reach define."""
    definers = {}
    for module, (defined, _) in symbols.items():
        for name in defined:
            definers.setdefault(name, set()).add(module)
    found = {}
    for module, (_, undefined) in symbols.items():
        reach = reached(modules, module)
        for name in undefined:
            if name.startswith(REPLACEABLE_PREFIXES):
                continue
            owners = definers.get(name)
            if owners and not owners & reach:
                found.setdefault(module, []).append((name, sorted(owners)))
    for uses in found.values():
        uses.sort()
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--nm", default="nm", help="the nm program to read the libraries with")
    parser.add_argument("listing", help="the configure's list of modules, libraries and dependencies")
    arguments = parser.parse_args()
    modules = read_modules(arguments.listing)
    symbols = {module: library_symbols(arguments.nm, library) for module, (library, _) in modules.items()}
    found = breaches(modules, symbols)
    for module in sorted(found):
        uses = sorted(found[module])
        names = demangled([name for name, _ in uses])
        print(f"{module} uses what modules it does not depend on define:")
        for (_, owners), name in zip(uses, names):
            print(f"  {name}  (defined in {', '.join(owners)})")
    if found:
        print("Add the module to the user's dependencies if that makes no cycle; otherwise move the code "
              "that belongs lower down, or have the higher module install an interface.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
