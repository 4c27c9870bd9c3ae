#!/usr/bin/env python3
"""Finds the views' reads of the document's public fields.

The views read a module through the document's accessors (src/mod/edit/DocumentAccess.h), never
through the public data members of the module class. The fields are the data members of the
class's public sections in its header; a read is "->field" or ".field" in a source of the view
folders (their tests excepted: they build and inspect documents as fixtures). Reports one line per
read: "<path>:<line>: reads <class>::<field>; ...".
"""
import os
import re

FIELD = re.compile(r"\b(m[A-Za-z0-9_]*)\s*(\[[^\]]*\]\s*)*(=[^;]*|\{[^;]*\})?;\s*$")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def public_fields(header_text, class_name):
    """The names of the data members in the public sections of the class's body."""
    text = strip_comments(header_text)
    start = re.search(r"\b(class|struct)\s+" + re.escape(class_name) + r"\b[^;{]*\{", text)
    if not start:
        return set()
    public = start.group(1) == "struct"
    fields, depth, statement = set(), 1, ""
    position = start.end()
    while position < len(text) and depth > 0:
        char = text[position]
        position += 1
        if char == "{":
            depth += 1
            continue
        if char == "}":
            depth -= 1
            # A body at the class's level ends a function; a brace initializer stays in its statement.
            if depth == 1:
                statement = "" if "(" in statement else statement + "{}"
            continue
        if depth > 1:
            continue
        statement += char
        section = re.match(r"\s*(public|private|protected)\s*:", statement)
        if section:
            public = section.group(1) == "public"
            statement = statement[section.end():]
            continue
        if char != ";":
            continue
        words = " ".join(statement.split())
        statement = ""
        declarations = ("using ", "typedef ", "friend ", "static ", "enum ", "template")
        if not public or words.startswith(declarations) or "(" in words:
            continue
        match = FIELD.search(words)
        if match:
            fields.add(match.group(1))
    return fields


def view_sources(root, folders):
    for folder in folders:
        for base, dirs, names in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES) and "_test." not in name:
                    yield os.path.relpath(os.path.join(base, name), root)


def field_reads(root, header, class_name, folders):
    """One line per read of the class's public fields in the views' sources."""
    path = os.path.join(root, header)
    if not os.path.isfile(path):
        return [f"{header}: the document's header, whose fields the views may not read, is missing"]
    with open(path, encoding="utf-8") as text:
        fields = public_fields(text.read(), class_name)
    if not fields:
        return [f"{header}: no public fields of {class_name} found"]
    read = re.compile(r"(->|\.)\s*(" + "|".join(sorted(fields)) + r")\b")
    lines = []
    for source in view_sources(root, folders):
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(strip_comments(text.read()).splitlines(), 1):
                for match in read.finditer(line):
                    lines.append(f"{source}:{number}: reads {class_name}::{match.group(2)}; a view reads "
                                 f"the document through its accessors")
    return lines
