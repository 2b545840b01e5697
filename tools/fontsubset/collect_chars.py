#!/usr/bin/python3
"""Collects every character the game can show and writes them to a UTF-8 text file.

Sources: every string in the JSON files under the assets folders, the string literals of the
C++ sources under the game folders, plus printable ASCII (space included), digits and the
punctuation Chinese texts use. The output is only rewritten when its content changes, so the
font subset is cut again only when a new character appears.

With --code-texts, also writes what the game code writes into text fields at run time, for
the renderer's prewarm: the first line holds every character of the code's literals that carry
a non-ASCII character (and of the tables' such strings), each further line one name the code
looks fields up by (a literal that reads as a name, split at its dots).

usage: collect_chars.py --out chars.txt [--assets DIR]... [--sources DIR]...
                        [--tables DIR]... [--code-texts texts.txt]
"""

import argparse
import json
import os
import re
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


def string_literals(src, with_pos=False):
    """Yields the bodies of C++ string and character literals (with their start offset when
    with_pos), skipping comments.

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
            body = src[open_paren + 1:end]
            yield (i, body) if with_pos else body
            i = end + len(delim)
        elif c in "\"'":
            # A quote after a digit is a digit separator (1'000), not a literal.
            if c == "'" and i > 0 and src[i - 1].isalnum() and not src[i - 1] in "uUL8":
                i += 1
                continue
            j = i + 1
            while j < n and src[j] != c and src[j] != "\n":
                j += 2 if src[j] == "\\" else 1
            yield (i, src[i + 1:j]) if with_pos else src[i + 1:j]
            i = j + 1
        else:
            i += 1


def sources(dirs, problems):
    """(path, text) of every C++ source under the folders; unreadable ones go to `problems`."""
    for root in dirs:
        for path in walk(root):
            if os.path.splitext(path)[1].lower() not in SOURCE_SUFFIXES:
                continue
            try:
                with open(path, encoding="utf-8") as f:
                    yield path, f.read()
            except (OSError, UnicodeDecodeError) as e:
                problems.append(f"{path}: {e}")


def json_strings(path, problems):
    """Every string of a JSON file, or none (with the problem noted) when it does not read."""
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
    except (OSError, UnicodeDecodeError, json.JSONDecodeError) as e:
        problems.append(f"{path}: {e}")
        return []
    found = []
    strings_in_json(data, found)
    return found


def collect(assets_dirs, source_dirs):
    chars = set(ALWAYS)
    problems = []
    for root in assets_dirs:
        for path in walk(root):
            suffix = os.path.splitext(path)[1].lower()
            if suffix == ".json":
                for s in json_strings(path, problems):
                    chars.update(s)
            elif suffix in TEXT_SUFFIXES:
                try:
                    with open(path, encoding="utf-8") as f:
                        chars.update(f.read())
                except (OSError, UnicodeDecodeError) as e:
                    problems.append(f"{path}: {e}")
    for _, src in sources(source_dirs, problems):
        for lit in string_literals(src):
            chars.update(lit)
    # Control characters are never drawn.
    chars = drawable(chars)
    return "".join(sorted(chars)), problems


NAME = re.compile(r"[A-Za-z_][A-Za-z0-9_]*(\.[A-Za-z_][A-Za-z0-9_]*)*")
# Statements whose texts go to the log or into an exception, never into a field.
NOT_SHOWN = re.compile(r"\bLog::|\bthrow\b|\bstd::cerr\b")


def statement_start(src, pos):
    return max(src.rfind(c, 0, pos) for c in ";{}") + 1


def drawable(chars):
    return {c for c in chars if ord(c) >= 0x20 and not (0x7F <= ord(c) < 0xA0)}


def code_texts(source_dirs, table_dirs):
    """The characters of the code's and tables' non-ASCII strings, and the names code uses."""
    chars, names, problems = set(), set(), []

    def take(s):
        if any(ord(c) > 0x7F for c in s):
            chars.update(s)

    for _, src in sources(source_dirs, problems):
        for pos, lit in string_literals(src, with_pos=True):
            if not NOT_SHOWN.search(src, statement_start(src, pos), pos):
                take(lit)
            if NAME.fullmatch(lit):
                names.update(lit.split("."))
    for root in table_dirs:
        for path in walk(root):
            if os.path.splitext(path)[1].lower() == ".json":
                for s in json_strings(path, problems):
                    take(s)
    text = "".join(sorted(drawable(chars))) + "\n" + "".join(n + "\n" for n in sorted(names))
    return text, problems


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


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
    parser.add_argument("--tables", action="append", default=[])
    parser.add_argument("--code-texts")
    args = parser.parse_args()

    text, problems = collect(args.assets, args.sources)
    write_if_changed(args.out, text)
    if args.code_texts:
        texts, more = code_texts(args.sources, args.tables)
        problems += more
        write_if_changed(args.code_texts, texts)
    for p in sorted(set(problems)):
        print(f"collect_chars: skipped unreadable file {p}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
