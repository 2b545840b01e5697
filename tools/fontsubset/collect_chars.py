#!/usr/bin/python3
"""Collects every character the game can show and writes them to a UTF-8 text file.

Sources: every string in the JSON files under the assets folders, the string literals of the
C++ sources under the game folders, plus printable ASCII (space included), digits and the
punctuation Chinese texts use. The output is only rewritten when its content changes, so the
font subset is cut again only when a new character appears.

usage: collect_chars.py --out chars.txt [--assets DIR]... [--sources DIR]...
"""

import argparse
import json
import os
import sys

ALWAYS = (
    "".join(chr(c) for c in range(0x20, 0x7F))
    + "０１２３４５６７８９"
    + "，。！？：；、…—·～“”‘’（）《》【】「」『』￥¥×÷％＋－＝"
    + "\u3000"
)

TEXT_SUFFIXES = {".txt", ".csv", ".xml", ".fnt"}
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inl"}


def strings_in_json(value, out):
    if isinstance(value, str):
        out.append(value)
    elif isinstance(value, dict):
        for k, v in value.items():
            out.append(k)
            strings_in_json(v, out)
    elif isinstance(value, list):
        for v in value:
            strings_in_json(v, out)


def string_literals(src):
    """Yields the bodies of C++ string and character literals, skipping comments.

    Escapes are kept as written (only their non-ASCII characters matter here); raw strings
    R"delim( ... )delim" are read up to their closing delimiter.
    """
    i, n = 0, len(src)
    while i < n:
        c = src[i]
        if src.startswith("//", i):
            j = src.find("\n", i)
            i = n if j < 0 else j + 1
        elif src.startswith("/*", i):
            j = src.find("*/", i + 2)
            i = n if j < 0 else j + 2
        elif c == "R" and src.startswith('R"', i) and (i == 0 or not (src[i - 1].isalnum() or src[i - 1] == "_") or src[i - 1] in "8uUL"):
            open_paren = src.find("(", i + 2)
            if open_paren < 0:
                return
            delim = ")" + src[i + 2:open_paren] + '"'
            end = src.find(delim, open_paren + 1)
            end = n if end < 0 else end
            yield src[open_paren + 1:end]
            i = end + len(delim)
        elif c in "\"'":
            # A quote after a digit is a digit separator (1'000), not a literal.
            if c == "'" and i > 0 and src[i - 1].isalnum() and not src[i - 1] in "uUL8":
                i += 1
                continue
            j = i + 1
            while j < n and src[j] != c and src[j] != "\n":
                j += 2 if src[j] == "\\" else 1
            yield src[i + 1:j]
            i = j + 1
        else:
            i += 1


def collect(assets_dirs, source_dirs):
    chars = set(ALWAYS)
    problems = []
    for root in assets_dirs:
        for path in walk(root):
            suffix = os.path.splitext(path)[1].lower()
            if suffix == ".json":
                try:
                    with open(path, encoding="utf-8") as f:
                        data = json.load(f)
                except (OSError, UnicodeDecodeError, json.JSONDecodeError) as e:
                    problems.append(f"{path}: {e}")
                    continue
                found = []
                strings_in_json(data, found)
                for s in found:
                    chars.update(s)
            elif suffix in TEXT_SUFFIXES:
                try:
                    with open(path, encoding="utf-8") as f:
                        chars.update(f.read())
                except (OSError, UnicodeDecodeError) as e:
                    problems.append(f"{path}: {e}")
    for root in source_dirs:
        for path in walk(root):
            if os.path.splitext(path)[1].lower() not in SOURCE_SUFFIXES:
                continue
            try:
                with open(path, encoding="utf-8") as f:
                    src = f.read()
            except (OSError, UnicodeDecodeError) as e:
                problems.append(f"{path}: {e}")
                continue
            for lit in string_literals(src):
                chars.update(lit)
    # Control characters are never drawn.
    chars = {c for c in chars if ord(c) >= 0x20 and not (0x7F <= ord(c) < 0xA0)}
    return "".join(sorted(chars)), problems


def walk(root):
    if not os.path.isdir(root):
        return
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames.sort()
        for name in sorted(filenames):
            yield os.path.join(dirpath, name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--assets", action="append", default=[])
    parser.add_argument("--sources", action="append", default=[])
    args = parser.parse_args()

    text, problems = collect(args.assets, args.sources)
    for p in problems:
        print(f"collect_chars: skipped unreadable file {p}", file=sys.stderr)
    try:
        with open(args.out, encoding="utf-8") as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
