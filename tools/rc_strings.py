#!/usr/bin/env python3
"""Turns the STRINGTABLE entries of a resource script into a C++ table for the host build.

usage: rc_strings.py INPUT.rc OUTPUT.cpp
Each entry is a line `<id> "<text>"` inside STRINGTABLE BEGIN ... END; the text takes the resource
compiler's escapes (\\n, \\t, \\\\, \\" and "" for a quote).
"""
import re
import sys


def unescape(body):
    out = []
    i = 0
    while i < len(body):
        c = body[i]
        if c == '\\' and i + 1 < len(body):
            n = body[i + 1]
            out.append({'n': '\n', 't': '\t', 'r': '\r', '\\': '\\', '"': '"', '0': '\0'}.get(n, n))
            i += 2
        elif c == '"' and i + 1 < len(body) and body[i + 1] == '"':
            out.append('"')
            i += 2
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def cxx_literal(text):
    s = []
    for ch in text.encode('latin-1'):
        if ch == 0x5C:
            s.append('\\\\')
        elif ch == 0x22:
            s.append('\\"')
        elif 0x20 <= ch < 0x7F:
            s.append(chr(ch))
        else:
            s.append('\\%03o' % ch)
    return '"' + ''.join(s) + '"'


def main():
    src, dst = sys.argv[1], sys.argv[2]
    entries = {}
    inside = False
    entry = re.compile(r'^\s*(\d+)\s*,?\s*"((?:\\.|[^"\\]|"")*)"\s*$')
    with open(src, encoding='latin-1') as f:
        for line in f:
            stripped = line.strip()
            if stripped.startswith('STRINGTABLE'):
                inside = True
                continue
            if not inside or stripped in ('BEGIN', '{') or stripped.startswith('//') or not stripped:
                continue
            if stripped in ('END', '}'):
                inside = False
                continue
            m = entry.match(line)
            if not m:
                sys.exit('%s: cannot read string table line: %s' % (src, stripped))
            ident = int(m.group(1))
            if ident in entries:
                sys.exit('%s: id %d given twice' % (src, ident))
            entries[ident] = unescape(m.group(2))
    with open(dst, 'w', encoding='latin-1') as f:
        f.write('// Made by tools/rc_strings.py from %s; do not edit.\n' % src.split('/')[-1])
        f.write('namespace tessorn_host {\n')
        f.write('struct StringEntry { unsigned id; const char* text; };\n')
        f.write('extern const StringEntry kStrings[];\nextern const int kStringCount;\n')
        f.write('const StringEntry kStrings[] = {\n')
        for ident in sorted(entries):
            f.write('    {%du, %s},\n' % (ident, cxx_literal(entries[ident])))
        if not entries:
            f.write('    {0u, nullptr},\n')
        f.write('};\nconst int kStringCount = %d;\n} // namespace tessorn_host\n' % len(entries))


if __name__ == '__main__':
    main()
