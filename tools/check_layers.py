#!/usr/bin/env python3
"""Checks that the project's libraries stand in layers.

The rule is the block fenced as ```layers in ARCHITECTURE.md: one line a library, lowest first,
as "<level> <library>"; libraries on one level may not use each other. A line
"only <library> <header>... for <library>..." lets the named users include only those headers of
that library. A library may include headers of another only when that library stands on a lower
level and is named in its own link list (target_link_libraries or tessorn_library's DEPS in the
CMake files); its tests, benchmarks and stress programs count as the library. A link list that
names a library on the same or a higher level breaks the rule too.

Which files a library holds comes from CMake's file API reply of a configured build (all targets
of that configuration); files of the other platform and test files belong to the library whose
folder holds them. The views may not read the document's public fields either
(check_document_reads.py). Prints one line per break and answers 1 when there is any.
"""
import argparse
import glob
import json
import os
import re
import sys

import check_document_reads

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
# The document's class whose public fields the views may not read: its header, its name and the
# views' folders.
DOCUMENT = ("src/mod/model/TSModul.h", "TSModul", ("src/gui", "src/App"))


def read_rules(architecture):
    levels, only = {}, []
    text = open(architecture, encoding="utf-8").read()
    block = re.search(r"^```layers\n(.*?)^```", text, re.S | re.M)
    if not block:
        sys.exit(f"check-layers: no ```layers block in {architecture}")
    for number, line in enumerate(block.group(1).splitlines(), 1):
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        if words[0] == "only":
            if "for" not in words or words.index("for") < 3:
                sys.exit(f"check-layers: bad 'only' line in the layers block: {line}")
            cut = words.index("for")
            only.append((words[1], set(words[2:cut]), set(words[cut + 1:])))
        elif len(words) == 2 and words[0].isdigit():
            levels[words[1]] = int(words[0])
        else:
            sys.exit(f"check-layers: bad line {number} in the layers block: {line}")
    return levels, only


def cmake_calls(root, command):
    """(file, first word, the other words) of each call of the command in the CMake files."""
    calls = []
    for rel in project_files(root, ("CMakeLists.txt",)):
        text = re.sub(r"#[^\n]*", "", open(os.path.join(root, rel), encoding="utf-8").read())
        for match in re.finditer(r"\b" + command + r"\s*\(([^)]*)\)", text):
            words = match.group(1).split()
            if words:
                calls.append((rel, words[0], words[1:]))
    return calls


def link_lists(root, known):
    """Each library's link list as its CMake files name it: the known libraries only."""
    links = {}
    for _, name, words in cmake_calls(root, "target_link_libraries"):
        links.setdefault(name, set()).update(w for w in words if w in known)
    for _, name, words in cmake_calls(root, "tessorn_library"):
        if "DEPS" in words:
            links.setdefault(name, set()).update(w for w in words[words.index("DEPS") + 1:] if w in known)
    return links


def read_targets(build):
    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    models = glob.glob(os.path.join(reply, "codemodel-v2-*.json"))
    if not models:
        sys.exit(f"check-layers: no CMake file API reply in {build} (configure it with the codemodel query)")
    model = json.load(open(models[0], encoding="utf-8"))
    libraries, programs = {}, {}
    for target in model["configurations"][0]["targets"]:
        data = json.load(open(os.path.join(reply, target["jsonFile"]), encoding="utf-8"))
        sources = [s["path"] for s in data.get("sources", []) if not os.path.isabs(s["path"])]
        sources = [s for s in sources if s.endswith(SOURCE_SUFFIXES) and "_batches/" not in s]
        deps = [d["id"].split("::")[0] for d in data.get("dependencies", [])]
        if data["type"] in ("STATIC_LIBRARY", "OBJECT_LIBRARY", "SHARED_LIBRARY"):
            libraries[data["name"]] = sources
        elif data["type"] == "EXECUTABLE":
            programs[data["name"]] = deps
    return libraries, programs


def project_files(root, endings):
    """The project's files whose names end so, without hidden folders and the top build folder."""
    files = []
    for folder, dirs, names in os.walk(root):
        rel_folder = os.path.relpath(folder, root)
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not (rel_folder == "." and d == "build"))
        for name in sorted(names):
            if name.endswith(endings):
                files.append(os.path.normpath(os.path.join(rel_folder, name)))
    return files


def owners(files, libraries, levels):
    """The library of each file: the one that builds it, else the one whose folder holds it (the
    higher one where two share a folder, as a folder's tests belong to its upper library)."""
    owner = {}
    folders = {}
    for name, sources in libraries.items():
        for source in sources:
            owner.setdefault(os.path.normpath(source), name)
            folders.setdefault(os.path.dirname(os.path.normpath(source)), set()).add(name)
    for path in files:
        if path in owner:
            continue
        folder = os.path.dirname(path)
        while True:
            names = folders.get(folder)
            if names:
                owner[path] = max(names, key=lambda n: (levels.get(n, -1), n))
                break
            if not folder:
                break
            folder = os.path.dirname(folder)
    return owner


def resolve(include, includer, by_suffix):
    """The project file an include names: beside the includer first, else the one file whose path
    ends with the include (None for system and third-party headers, or where several match)."""
    beside = os.path.normpath(os.path.join(os.path.dirname(includer), include))
    if beside in by_suffix.get(os.path.basename(include), ()):
        return beside
    matches = [p for p in by_suffix.get(os.path.basename(include), ()) if p.endswith(os.sep + include) or p == include]
    return matches[0] if len(matches) == 1 else None


def check(root, build, architecture, document=DOCUMENT):
    levels, only = read_rules(architecture)
    libraries, _ = read_targets(build)
    links = link_lists(root, set(libraries))
    files = project_files(root, SOURCE_SUFFIXES)
    owner = owners(files, libraries, levels)
    by_suffix = {}
    for path in files:
        by_suffix.setdefault(os.path.basename(path), []).append(path)
    breaks = []
    for name in sorted(levels):
        for dep in sorted(links.get(name, ())):
            if dep in levels and levels[dep] >= levels[name]:
                breaks.append(f"{name}: links {dep}, which is not below it")
    for path in sorted(files):
        user = owner.get(path)
        if user not in levels:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(match.group(1), path, by_suffix)
                used = owner.get(target) if target else None
                if used is None or used == user or used not in levels:
                    continue
                where = f"{path}:{number}: {user} includes {match.group(1)} of {used}"
                if levels[used] >= levels[user]:
                    breaks.append(f"{where}, which is not below it")
                elif used not in links.get(user, ()):
                    breaks.append(f"{where}, which its link list does not name")
                else:
                    for library, headers, users in only:
                        if used == library and user in users and os.path.basename(target) not in headers:
                            breaks.append(f"{where}, of which it may use only {' '.join(sorted(headers))}")
    header, name, views = document
    return breaks + check_document_reads.field_reads(root, header, name, views)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=".")
    parser.add_argument("--build", required=True, help="a configured build folder with the file API reply")
    parser.add_argument("--rules", help="the file with the layers block (default: ROOT/ARCHITECTURE.md)")
    parser.add_argument("--document", nargs="+", metavar="HEADER CLASS VIEWS",
                        help="the document's header and class and the views' folders (default: "
                        + " ".join(DOCUMENT[:2] + DOCUMENT[2]) + ")")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    document = DOCUMENT
    if args.document:
        if len(args.document) < 3:
            parser.error("--document takes the header, the class and at least one folder of views")
        document = (args.document[0], args.document[1], tuple(args.document[2:]))
    breaks = check(root, os.path.abspath(args.build), args.rules or os.path.join(root, "ARCHITECTURE.md"), document)
    for line in breaks:
        print(line)
    if breaks:
        print(f"check-layers: {len(breaks)} breaks of the layering rule")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
