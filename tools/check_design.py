#!/usr/bin/env python3
"""The design rules of the module library, checked on the source tree:

- slots: a voice's value slots are read by their names (the families' state headers), never as
  `v[<number>]`;
- type-literal: a module type is named by its `MT_` name outside the type table, never by its
  number (compared, assigned, switched on, passed to a lookup or a routine row);
- type-chain: a fact that several types share is a trait bit of the type rows, not a chain of
  type comparisons joined by || or &&;
- routine-include: a routine (the sources in the family folders below src/mod/routines) reads
  its runtime records only and does not include TSModul.h, directly or through a header.

Each break is one line "path:line: message"; the allow list (tools/design-allow.txt) names the
places where a pattern matches something that is not a break, each with its reason."""
import argparse
import os
import re
import sys

SOURCE_ROOTS = ("src", "tests", "testing")
SOURCE_SUFFIXES = (".cpp", ".h")
# The type table, where the type ids are defined and each row carries its number.
# Its tests pin the numbers.
TYPE_TABLE = tuple(f"src/mod/types/{name}" for name in (
    "ModuleTypeTable.cpp", "ModuleTypeTable.h", "ModuleTypeTable_test.cpp",
    "ModuleTypeId.cpp", "ModuleTypeId.h", "ModuleTypeId_test.cpp"))
ROUTINE_FOLDER = "src/mod/routines/"
MODEL_HEADER = "TSModul.h"

MESSAGES = {
    "slots": "numbered voice slot {0}: name the slot in the family's state header",
    "type-literal": "type id {0} by number: use its MT_ name",
    "type-chain": "chain of type comparisons: ask a trait bit of the type rows",
    "routine-include": "routine file includes TSModul.h{0}: read the runtime records only",
}

SLOT = re.compile(r"\bv\[\s*(\d+)\s*\]")
# What holds a module type: the module's field, its getter, a variable named for it.
TYPE_HOLDER = r"(?:\bmType\b|\bGetType\(\)|\b\w*[tT]ypeId\b|\bmoduleType\b)"
NUMBER = r"([1-9]\d*)\b"
TYPE_COMPARED = re.compile(TYPE_HOLDER + r"\s*(?:==|!=|<=|>=|<|>|=(?!=))\s*" + NUMBER)
TYPE_COMPARED_BACK = re.compile(r"\b" + NUMBER + r"\s*(?:==|!=)\s*(?:\w+(?:\.|->))*" + TYPE_HOLDER)
TYPE_LOOKUP = re.compile(r"\b(?:FindByType|GetModDat|FindTypeRoutines|HasTrait|Is\w*Type|CreateModul\w*|"
                         r"MakeModule\w*|NewModule\w*|AddModule\w*)\(\s*" + NUMBER + r"\s*[,)]")
ROUTINE_ROW = re.compile(r"\b(?:\w*Row<[^;()]*>|\w*TypeRow)\(\s*" + NUMBER + r"\s*[,)]")
# The routine templates whose argument is a module type.
TYPE_TEMPLATE = re.compile(r"\b(?:WithCurve|StageEnvelope|TableRoutine)<\s*" + NUMBER + r"\s*>")
SWITCH_ON_TYPE = re.compile(r"\bswitch\s*\((?=[^)]*(?:\bmType\b|GetType\(\)|[tT]ypeId\b|\btype\b))")
CASE_NUMBER = re.compile(r"\bcase\s+" + NUMBER + r"\s*:")
COMPARISON = r"(?:[\w.\->\[\]()]+\s*[=!]=\s*MT_\w+|MT_\w+\s*[=!]=\s*[\w.\->\[\]]+)"
CHAIN = re.compile(COMPARISON + r"\s*\)*\s*(?:\|\||&&)\s*\(*\s*" + COMPARISON)
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def strip_comments_and_strings(text):
    """The text with comments, string and character literals blanked out, lines kept in place."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + (c if j - i >= 2 else ""))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def is_test_or_tool(path):
    stem = os.path.splitext(os.path.basename(path))[0]
    return stem.endswith(("_test", "_bench", "_stress")) or "/testdata/" in path


def is_routine_file(path):
    if not path.startswith(ROUTINE_FOLDER) or is_test_or_tool(path):
        return False
    return "/" in path[len(ROUTINE_FOLDER):]


def switches_on_type(code):
    """The spans (start, end) of the bodies of the switches whose condition holds a type."""
    spans = []
    for match in SWITCH_ON_TYPE.finditer(code):
        open_brace = code.find("{", match.end())
        if open_brace < 0:
            continue
        depth, j = 0, open_brace
        while j < len(code):
            if code[j] == "{":
                depth += 1
            elif code[j] == "}":
                depth -= 1
                if depth == 0:
                    break
            j += 1
        spans.append((open_brace, j))
    return spans


def file_breaks(path, code):
    """(line, rule, detail) of one file's text with comments and strings blanked."""
    found = []
    base = os.path.basename(path)
    if path.startswith("src/") and not base.endswith("State.h"):
        for m in SLOT.finditer(code):
            found.append((line_of(code, m.start()), "slots", m.group(0)))
    if path not in TYPE_TABLE:
        for pattern in (TYPE_COMPARED, TYPE_COMPARED_BACK, TYPE_LOOKUP, ROUTINE_ROW, TYPE_TEMPLATE):
            for m in pattern.finditer(code):
                found.append((line_of(code, m.start()), "type-literal", m.group(1)))
        for start, end in switches_on_type(code):
            for m in CASE_NUMBER.finditer(code, start, end):
                found.append((line_of(code, m.start()), "type-literal", m.group(1)))
        for m in CHAIN.finditer(code):
            found.append((line_of(code, m.start()), "type-chain", ""))
    return found


def header_index(root):
    """Header name -> repository paths: the libraries find their headers by name."""
    index = {}
    for path in source_files(root):
        if path.endswith(".h"):
            index.setdefault(os.path.basename(path), []).append(path)
    return index


def source_files(root):
    for top in SOURCE_ROOTS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def includes_model(path, texts, headers):
    """The chain of headers through which the file includes TSModul.h, or None."""
    seen = {path}
    queue = [(path, [])]
    while queue:
        current, via = queue.pop(0)
        for name in INCLUDE.findall(texts.get(current, "")):
            base = os.path.basename(name)
            if base == MODEL_HEADER:
                return via
            for header in headers.get(base, []):
                if header not in seen:
                    seen.add(header)
                    queue.append((header, via + [base]))
    return None


def read_allow_list(path):
    """(rule, path, fragment) -> reason; a fragment of "*" allows the rule in the whole file."""
    allowed = {}
    if path is None or not os.path.exists(path):
        return allowed
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            parts = [part.strip() for part in line.split(" | ")]
            if len(parts) != 4 or parts[0] not in MESSAGES or not parts[3]:
                sys.exit(f"check-design: bad line {number} in the allow list (rule | path | text | reason): {line}")
            allowed[(parts[0], parts[1], parts[2])] = parts[3]
    return allowed


def check(root, allow_path=None):
    allowed = read_allow_list(allow_path)
    used = set()
    texts, codes = {}, {}
    for path in source_files(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            texts[path] = source.read()
        codes[path] = strip_comments_and_strings(texts[path])
    headers = header_index(root)

    def allow(rule, path, raw_line):
        for key in ((rule, path, "*"),) + tuple(k for k in allowed if k[0] == rule and k[1] == path):
            if key in allowed and (key[2] == "*" or key[2] in raw_line):
                used.add(key)
                return True
        return False

    breaks = []
    for path in sorted(codes):
        raw_lines = texts[path].splitlines()
        entries = file_breaks(path, codes[path])
        if is_routine_file(path):
            via = includes_model(path, texts, headers)
            if via is not None:
                line = next((k + 1 for k, text in enumerate(raw_lines)
                             if INCLUDE.match(text) and os.path.basename(INCLUDE.match(text).group(1))
                             in ([MODEL_HEADER] + via[:1])), 1)
                entries.append((line, "routine-include", f" (through {', '.join(via)})" if via else ""))
        for line, rule, detail in sorted(set(entries)):
            raw = raw_lines[line - 1] if line - 1 < len(raw_lines) else ""
            if allow(rule, path, raw):
                continue
            breaks.append(f"{path}:{line}: {MESSAGES[rule].format(detail)}")
    stale = [f"{allow_path}: allows nothing any more: {' | '.join(key)}" for key in allowed if key not in used]
    return breaks, stale


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--allow", default=None, help="the allow list (default tools/design-allow.txt)")
    args = parser.parse_args()
    allow = args.allow if args.allow is not None else os.path.join(args.root, "tools", "design-allow.txt")
    breaks, stale = check(args.root, allow)
    for line in breaks + stale:
        print(line)
    if breaks or stale:
        print(f"check-design: {len(breaks)} breaks of the design rules, {len(stale)} stale allow lines")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
