#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Fails on a function of the programs longer than 60 lines.

A brace matcher, not a parser: a '{' behind a parameter list (and its
qualifiers) at namespace or class level opens a function body, which ends at
its matching '}'; comments and literals are blanked first. Lambdas and local
classes count toward the function around them. Tests are left out: their
long functions are tables of cases."""
import pathlib
import re
import sys

LIMIT = 60
ROOT = pathlib.Path(__file__).resolve().parent.parent
HEAD = re.compile(r'(\w[\w:~<>]*)\s*\(([^()]|\([^()]*\))*\)\s*'
                  r'(const|noexcept|override|final|mutable|\s|->\s*[\w:<>&*, ]+)*$')


def blanked(text):
    text = re.sub(r'//[^\n]*', '', text)
    text = re.sub(r'/\*.*?\*/', lambda m: '\n' * m.group(0).count('\n'), text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    return re.sub(r"'(\\.|[^'\\\n])'", "''", text)


def long_functions(path):
    s = blanked(path.read_text(errors='replace'))
    stack, line, found = [], 1, []
    for i, c in enumerate(s):
        if c == '\n':
            line += 1
        elif c == '{':
            m = HEAD.search(s[max(0, i - 300):i])
            inside = any(kind == 'fn' for kind, _, _ in stack)
            if m and not inside and m.group(1) not in ('if', 'for', 'while', 'switch', 'catch'):
                stack.append(('fn', line, m.group(1)))
            else:
                stack.append(('block', line, ''))
        elif c == '}' and stack:
            kind, first, name = stack.pop()
            if kind == 'fn' and line - first + 1 > LIMIT:
                found.append(f'{path.relative_to(ROOT)}:{first}: {name} is {line - first + 1} lines')
    return found


def main():
    files = [p for p in sorted((ROOT / 'src').rglob('*')) if p.suffix in ('.cc', '.h') and
             not p.name.endswith('_test.cc')]
    found = [f for p in files for f in long_functions(p)]
    for f in found:
        print(f, file=sys.stderr)
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
