#!/usr/bin/env python3
"""Cuts the page's fonts down to the characters the game can draw, then checks that every character
of every text in the content has its glyph in each cut font (a missing one would draw as a box).

    subset-fonts.py --content DIR --sources DIR --out DIR FONT...

The characters kept: printable ASCII (what the game formats at run time: numbers, times, signs,
names), every character of the content's texts, and every non-ASCII character in the game's sources,
written out or as a \\u escape.
Exits 1 naming the file, the field and the character when a text has no glyph."""

import argparse
import json
import pathlib
import re
import subprocess
import sys

from fontTools.ttLib import TTFont

SOURCE_SUFFIXES = {".cpp", ".h"}


def texts_of(value, where):
    """Every string in a JSON value with the path of the field that holds it."""
    if isinstance(value, str):
        yield where, value
    elif isinstance(value, dict):
        for key, item in value.items():
            field = f"{where}.{key}" if where else key
            yield f"{field} (its name)", key
            yield from texts_of(item, field)
    elif isinstance(value, list):
        for index, item in enumerate(value):
            yield from texts_of(item, f"{where}[{index}]")


def content_texts(folder):
    for file in sorted(folder.glob("*.json")):
        try:
            document = json.loads(file.read_text(encoding="utf-8"))
        except (OSError, ValueError) as error:
            sys.exit(f"subset-fonts: {file}: {error}")
        for where, text in texts_of(document, ""):
            yield file.name, where, text


# A character a C++ string spells as an escape (the mute button's "\u266a").
ESCAPED = re.compile(r"\\u([0-9a-fA-F]{4})|\\U([0-9a-fA-F]{8})")


def source_characters(folder):
    found = set()
    for file in folder.rglob("*"):
        if file.suffix in SOURCE_SUFFIXES:
            text = file.read_text(encoding="utf-8")
            found.update(c for c in text if ord(c) > 0x7E)
            found.update(chr(int(short or long, 16)) for short, long in ESCAPED.findall(text))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--content", type=pathlib.Path, required=True)
    parser.add_argument("--sources", type=pathlib.Path, required=True)
    parser.add_argument("--out", type=pathlib.Path, required=True)
    parser.add_argument("fonts", type=pathlib.Path, nargs="+")
    options = parser.parse_args()

    texts = list(content_texts(options.content))
    wanted = {chr(code) for code in range(0x20, 0x7F)} | source_characters(options.sources)
    for _, _, text in texts:
        wanted.update(c for c in text if c.isprintable())

    options.out.mkdir(parents=True, exist_ok=True)
    faults = []
    for font in options.fonts:
        cut = options.out / font.name
        # The page's text engine reads outlines and kerning only: the hinting is dead weight there.
        subprocess.run(
            ["pyftsubset", str(font), f"--output-file={cut}", "--no-hinting", "--legacy-kern", "--drop-tables+=FFTM",
             "--unicodes=" + ",".join(f"U+{ord(c):04X}" for c in sorted(wanted))],
            check=True)
        kept = TTFont(cut).getBestCmap()
        for file, where, text in texts:
            for c in sorted(set(text)):
                if c.isprintable() and ord(c) not in kept:
                    faults.append(f"{options.content.name}/{file}: {where or 'a key'}: "
                                  f"\"{c}\" (U+{ord(c):04X}) has no glyph in {font.name}")
    if faults:
        sys.exit("subset-fonts: the page's fonts cannot draw the content's texts:\n  " + "\n  ".join(faults))


if __name__ == "__main__":
    main()
